add_library(sarnevo_warnings INTERFACE)
target_compile_options(sarnevo_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
if(SARNEVO_WERROR)
  target_compile_options(sarnevo_warnings INTERFACE -Werror)
endif()
# GCC 12 at -O2 reports a false -Wrestrict (a memcpy of 2^63 bytes) inside std::string's operator+
# ("literal" + std::string); it keeps recurring in new code, so that one diagnostic is off for GCC 12.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(sarnevo_warnings INTERFACE -Wno-restrict)
endif()
if(SARNEVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# The fuzz build instruments every library the harnesses link, not only the harnesses: the fuzzer
# needs the coverage of the code under test, and the sanitizers must check that code. The harnesses
# themselves add -fsanitize=fuzzer (libFuzzer's main).
if(SARNEVO_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# sarnevo_add_tests(<folder>): one test executable per top-level folder, labelled with the folder.
function(sarnevo_add_tests folder)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${folder}_tests ${_srcs})
  target_link_libraries(${folder}_tests PRIVATE sarnevo_test_support ${ARGN} GTest::gmock GTest::gtest sarnevo_warnings)
  add_dependencies(${folder}_tests sarnevo_assets)
  if(TARGET sarnevo_pictures)
    add_dependencies(${folder}_tests sarnevo_pictures)
  endif()
  # Tests find the assets through SARNEVO_ASSETS or, without it, the build's asset folder compiled in.
  # The window tests load the display driver, which keeps an allocation we cannot free, so the
  # engine's tests run without leak reports; every other folder is checked for leaks.
  if(folder STREQUAL "engine")
    set(_env "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
  else()
    set(_env "SARNEVO_ASSETS=${SARNEVO_ASSET_DIR}")
  endif()
  gtest_discover_tests(${folder}_tests
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${folder} ENVIRONMENT "${_env}")
endfunction()
