# The system code is one library: its folders reach each other through Global and static fields.
set(_sarnevo_srcs)
foreach(_dir scene viewer practice shell gallery)
  file(GLOB_RECURSE _s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${_dir}/*.cpp)
  list(APPEND _sarnevo_srcs ${_s})
endforeach()
add_library(sarnevo_system STATIC ${_sarnevo_srcs})
target_include_directories(sarnevo_system PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(sarnevo_system PUBLIC engine OpenSSL::SSL OpenSSL::Crypto CURL::libcurl nlohmann_json::nlohmann_json
                                     ICU::uc ICU::i18n PRIVATE sarnevo_warnings)
target_compile_definitions(sarnevo_system PUBLIC SARNEVO_VERSION="${PROJECT_VERSION}")
