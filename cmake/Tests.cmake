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
