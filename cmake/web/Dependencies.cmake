# The browser build's libraries: built by scripts/build-web.sh from Debian's source packages into
# SARNEVO_WEB_DEPS, offered under the names the native build's find modules give, so that the
# targets link the same way on both.
set(SARNEVO_WEB_DEPS "" CACHE PATH "Prefix with the web build's libraries (scripts/build-web.sh makes it)")
if(NOT EXISTS "${SARNEVO_WEB_DEPS}/lib/libfreetype.a")
  message(FATAL_ERROR "no web libraries in '${SARNEVO_WEB_DEPS}': run scripts/build-web.sh")
endif()
set(_inc ${SARNEVO_WEB_DEPS}/include)
set(_lib ${SARNEVO_WEB_DEPS}/lib)

function(_web_target name)
  cmake_parse_arguments(A "" "" "INCLUDES;LIBS;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(A_INCLUDES)
    set_property(TARGET ${name} PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${A_INCLUDES})
  endif()
  if(A_LIBS)
    set_property(TARGET ${name} PROPERTY INTERFACE_LINK_LIBRARIES ${A_LIBS})
  endif()
  if(A_OPTIONS)
    set_property(TARGET ${name} PROPERTY INTERFACE_LINK_OPTIONS ${A_OPTIONS})
  endif()
endfunction()

_web_target(glm::glm INCLUDES ${_inc})
_web_target(nlohmann_json::nlohmann_json INCLUDES ${_inc})
_web_target(Threads::Threads)
_web_target(Freetype::Freetype INCLUDES ${_inc}/freetype2 LIBS ${_lib}/libfreetype.a)
_web_target(PkgConfig::HARFBUZZ INCLUDES ${_inc}/harfbuzz LIBS ${_lib}/libharfbuzz.a)
_web_target(OpenSSL::Crypto INCLUDES ${_inc} LIBS ${_lib}/libcrypto.a)
_web_target(OpenSSL::SSL)
_web_target(CURL::libcurl)
_web_target(ICU::uc INCLUDES ${_inc} LIBS ${_lib}/libicuuc.a ${_lib}/libicudata.a)
_web_target(ICU::i18n INCLUDES ${_inc} LIBS ${_lib}/libicui18n.a ${_lib}/libicuuc.a ${_lib}/libicudata.a)
_web_target(PkgConfig::STB INCLUDES ${_inc})
# WebGL 2 is the GLES 3.0 the renderer speaks; no EGL, no SDL in a page.
_web_target(PkgConfig::GLES OPTIONS "SHELL:-s MIN_WEBGL_VERSION=2" "SHELL:-s MAX_WEBGL_VERSION=2")
_web_target(OpenGL::EGL)
_web_target(SDL2::SDL2)
_web_target(PkgConfig::CAIRO)

# The implementations of the header-only libraries, compiled once with the project's flags.
add_library(sarnevo_web_thirdparty STATIC ${CMAKE_SOURCE_DIR}/cmake/web/ThirdParty.cpp)
target_include_directories(sarnevo_web_thirdparty PUBLIC ${_inc} ${_inc}/stb)
_web_target(TinyGLTF::TinyGLTF INCLUDES ${_inc} ${_inc}/stb LIBS sarnevo_web_thirdparty)
set_property(TARGET PkgConfig::STB PROPERTY INTERFACE_LINK_LIBRARIES sarnevo_web_thirdparty)

set(SARNEVO_FONT_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "Folder with DejaVuSans.ttf and DejaVuSans-Bold.ttf")
