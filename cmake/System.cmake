# The system code is one library: its folders reach each other through Global and static fields.
# The findings reader and tooth catalogue form a small library of their own, so that tools, checks and
# benchmarks that only read findings strings need nothing else.
set(_findings_srcs
  ${CMAKE_SOURCE_DIR}/scene/Definitions.cpp
  ${CMAKE_SOURCE_DIR}/scene/NumberReader.cpp
  ${CMAKE_SOURCE_DIR}/scene/Findings.cpp
  ${CMAKE_SOURCE_DIR}/scene/FindingsCheck.cpp
  ${CMAKE_SOURCE_DIR}/scene/ToothChart.cpp)
add_library(sarnevo_findings STATIC ${_findings_srcs})
target_include_directories(sarnevo_findings PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(sarnevo_findings PUBLIC engine PRIVATE sarnevo_warnings)

# Findings strings in and out as FHIR bundles: needs only the findings reader and the catalogue.
file(GLOB _fhir_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fhir/*.cpp)
add_library(sarnevo_fhir STATIC ${_fhir_srcs})
target_include_directories(sarnevo_fhir PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(sarnevo_fhir PUBLIC sarnevo_findings nlohmann_json::nlohmann_json PRIVATE sarnevo_warnings)

set(_sarnevo_srcs)
foreach(_dir scene viewer practice shell gallery)
  file(GLOB_RECURSE _s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${_dir}/*.cpp)
  list(APPEND _sarnevo_srcs ${_s})
endforeach()
list(REMOVE_ITEM _sarnevo_srcs ${_findings_srcs} ${CMAKE_SOURCE_DIR}/shell/Edition.cpp)
# A page has no sockets, cairo or pango: the sources that include them stay out of it, with the handout
# maker that calls them, and files under browser/ take their place.
if(EMSCRIPTEN)
  foreach(_s IN LISTS _sarnevo_srcs)
    file(STRINGS ${_s} _native_only REGEX "^#include <(cairo|pango|curl)")
    if(_native_only)
      list(REMOVE_ITEM _sarnevo_srcs ${_s})
    endif()
  endforeach()
  list(REMOVE_ITEM _sarnevo_srcs ${CMAKE_SOURCE_DIR}/viewer/HandoutMaker.cpp)
  # The chart page draws its chart through the odontogram's cairo pixels: the browser's stand-in
  # takes its place.
  list(REMOVE_ITEM _sarnevo_srcs ${CMAKE_SOURCE_DIR}/shell/ChartPage.cpp)
else()
  list(FILTER _sarnevo_srcs EXCLUDE REGEX "/browser/")
endif()
add_library(sarnevo_system STATIC ${_sarnevo_srcs})
target_include_directories(sarnevo_system PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(sarnevo_system PUBLIC sarnevo_findings sarnevo_fhir engine OpenSSL::SSL OpenSSL::Crypto CURL::libcurl
                                            nlohmann_json::nlohmann_json ICU::uc ICU::i18n
                                     PRIVATE PkgConfig::CAIRO PkgConfig::STB sarnevo_warnings)
target_compile_definitions(sarnevo_system PUBLIC SARNEVO_VERSION="${PROJECT_VERSION}")

# The edition: one function in one object file. Everything links the main edition's from this archive;
# the second edition's executable links its own object, which the linker takes before the archive.
add_library(sarnevo_edition_main STATIC ${CMAKE_SOURCE_DIR}/shell/Edition.cpp)
target_include_directories(sarnevo_edition_main PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(sarnevo_edition_main PRIVATE engine sarnevo_warnings)
target_link_libraries(sarnevo_system PUBLIC sarnevo_edition_main)
add_library(sarnevo_edition_second OBJECT ${CMAKE_SOURCE_DIR}/shell/Edition.cpp)
target_include_directories(sarnevo_edition_second PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(sarnevo_edition_second PRIVATE engine sarnevo_warnings)
target_compile_definitions(sarnevo_edition_second PRIVATE SARNEVO_SECOND_EDITION)
