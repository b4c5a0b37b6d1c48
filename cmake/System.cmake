# The system is one library per folder, each linking only those below it in the order of
# cmake/Layers.cmake: scene, fhir, shell, viewer, then gallery and practice, and the app's screens on
# top; sarnevo_system is all of them, for the app, tools and tests.
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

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
# A page has no sockets, cairo or pango: the sources that include them stay out of it, and files under
# browser/ take their place.
if(EMSCRIPTEN)
  foreach(_s IN LISTS _sarnevo_srcs)
    file(STRINGS ${_s} _native_only REGEX "^#include <(cairo|pango|curl)")
    if(_native_only)
      list(REMOVE_ITEM _sarnevo_srcs ${_s})
    endif()
  endforeach()
else()
  list(FILTER _sarnevo_srcs EXCLUDE REGEX "/browser/")
endif()

# The edition: one function in one object file. Everything links the main edition's from this archive;
# the second edition's executable links its own object, which the linker takes before the archive.
add_library(sarnevo_edition_main STATIC ${CMAKE_SOURCE_DIR}/shell/Edition.cpp)
target_include_directories(sarnevo_edition_main PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(sarnevo_edition_main PRIVATE engine sarnevo_warnings)
add_library(sarnevo_edition_second OBJECT ${CMAKE_SOURCE_DIR}/shell/Edition.cpp)
target_include_directories(sarnevo_edition_second PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(sarnevo_edition_second PRIVATE engine sarnevo_warnings)
target_compile_definitions(sarnevo_edition_second PRIVATE SARNEVO_SECOND_EDITION)

# sarnevo_folder_library(<folder> <libraries below it>...): the folder's sources as sarnevo_<folder>.
function(sarnevo_folder_library folder)
  set(_srcs ${_sarnevo_srcs})
  list(FILTER _srcs INCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${folder}/")
  add_library(sarnevo_${folder} STATIC ${_srcs})
  target_include_directories(sarnevo_${folder} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(sarnevo_${folder} PUBLIC ${ARGN} PRIVATE sarnevo_warnings)
endfunction()

sarnevo_folder_library(scene sarnevo_findings engine nlohmann_json::nlohmann_json)
sarnevo_folder_library(shell sarnevo_scene sarnevo_fhir sarnevo_edition_main nlohmann_json::nlohmann_json)
sarnevo_folder_library(viewer sarnevo_shell ICU::uc)
target_link_libraries(sarnevo_viewer PRIVATE PkgConfig::CAIRO PkgConfig::STB)
sarnevo_folder_library(gallery sarnevo_viewer nlohmann_json::nlohmann_json ICU::uc ICU::i18n)
sarnevo_folder_library(practice sarnevo_viewer OpenSSL::SSL OpenSSL::Crypto CURL::libcurl nlohmann_json::nlohmann_json)
target_compile_definitions(sarnevo_practice PRIVATE SARNEVO_VERSION="${PROJECT_VERSION}")
# The app's screens with all their pages: the top of the order, for the app, tools, tests and benchmarks.
add_library(sarnevo_app_screens STATIC ${CMAKE_SOURCE_DIR}/app/Screens.cpp)
target_include_directories(sarnevo_app_screens PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(sarnevo_app_screens PUBLIC sarnevo_gallery sarnevo_practice PRIVATE sarnevo_warnings)

add_library(sarnevo_system INTERFACE)
target_link_libraries(sarnevo_system INTERFACE sarnevo_app_screens)

# Every build checks the layering, so an include against the order stops the build where it is made.
add_custom_target(sarnevo_layering ALL
                  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/CheckLayering.cmake
                  COMMENT "Checking the layering of the sources" VERBATIM)
