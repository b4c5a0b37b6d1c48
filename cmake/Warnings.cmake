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
