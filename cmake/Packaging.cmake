# Install rules and the Debian package of the main edition:
#   cmake --build --preset release --target package   ->   build/release/sarnevo_<version>_<arch>.deb
# The release preset installs below /usr; the assets go to SARNEVO_ASSET_INSTALL_DIR below the prefix,
# the folder the app was built to look in. The relay stand-in and the second edition are not
# installed: the first is a development tool, the second a product of its own with its own name,
# mark and texts.

set(SARNEVO_APP_ID "example.kaltero.sarnevo3d" CACHE STRING
    "Reverse-DNS id of the desktop entry and the AppStream metadata (the maker's domain)")
set(SARNEVO_PACKAGE_MAINTAINER "Kaltero Sarnevo 3D team <sarnevo3d@kaltero.example>" CACHE STRING
    "Maintainer field of the Debian package")
set(SARNEVO_HOMEPAGE "https://www.kaltero.example/sarnevo3d")

# The package carries the version the app shows on its information page (the project's, taken from it).
set(SARNEVO_PACKAGE_VERSION ${PROJECT_VERSION})

set(_pkg_src ${CMAKE_SOURCE_DIR}/packaging)
set(_pkg_out ${CMAKE_BINARY_DIR}/packaging)
set(_share_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/sarnevo)

# The desktop icon from the app's mark, at the usual hicolor sizes, drawn at build time.
set(_mark ${CMAKE_SOURCE_DIR}/tools/assetgen/icons/Logo/sarnevo3D.svg)
set(_icon_files "")
foreach(_size 16 22 24 32 48 64 128 256 512)
  set(_png ${_pkg_out}/icons/${_size}x${_size}/sarnevo.png)
  add_custom_command(
    OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_pkg_out}/icons/${_size}x${_size}
    COMMAND sarnevo-iconraster ${_mark} ${_png} ${_size}
    DEPENDS sarnevo-iconraster ${_mark}
    VERBATIM)
  list(APPEND _icon_files ${_png})
  install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${_size}x${_size}/apps)
endforeach()
install(FILES ${_mark} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps RENAME sarnevo.svg)

# Texts that carry the version, the id or the maintainer; Debian wants the manual page and the
# changelog compressed, without a time stamp in the gzip header so that rebuilds give the same bytes.
configure_file(${_pkg_src}/sarnevo.desktop ${_pkg_out}/${SARNEVO_APP_ID}.desktop COPYONLY)
configure_file(${_pkg_src}/sarnevo.metainfo.xml.in ${_pkg_out}/${SARNEVO_APP_ID}.metainfo.xml @ONLY)
configure_file(${_pkg_src}/sarnevo.1.in ${_pkg_out}/sarnevo.1 @ONLY)
configure_file(${_pkg_src}/changelog.in ${_pkg_out}/changelog @ONLY)
set(_gz_files "")
foreach(_f sarnevo.1 changelog)
  add_custom_command(
    OUTPUT ${_pkg_out}/${_f}.gz
    COMMAND sh -c "gzip -9n < '${_pkg_out}/${_f}' > '${_pkg_out}/${_f}.gz'"
    DEPENDS ${_pkg_out}/${_f}
    VERBATIM)
  list(APPEND _gz_files ${_pkg_out}/${_f}.gz)
endforeach()
add_custom_target(sarnevo_package_files ALL DEPENDS ${_icon_files} ${_gz_files})

install(TARGETS sarnevo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package's) also drops the compilers' version notes, as Debian's own
# packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/sarnevo\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")
# The relay stand-in's demo practice is content of a development tool, not of the app.
install(DIRECTORY ${SARNEVO_ASSET_DIR}/ DESTINATION ${SARNEVO_ASSET_INSTALL_DIR}
        PATTERN relaysim EXCLUDE)
install(FILES ${_pkg_out}/${SARNEVO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${_pkg_out}/${SARNEVO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
install(FILES ${_pkg_out}/sarnevo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_pkg_src}/copyright ${_pkg_out}/changelog.gz DESTINATION ${_share_doc})
# The tags lintian reports that the package carries on purpose, each with its reason.
install(FILES ${_pkg_src}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME sarnevo)

# The Debian package. Library dependencies come from dpkg-shlibdeps; what it cannot see is named here:
# the font the GUI draws with (read as a file) and Mesa's drivers (EGL loads them at run time; the
# linked EGL library only brings the loader).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sarnevo)
set(CPACK_PACKAGE_VERSION ${SARNEVO_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR Kaltero)
set(CPACK_PACKAGE_CONTACT ${SARNEVO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "patient consultation with a 3D denture for dental practices")
set(CPACK_PACKAGE_DESCRIPTION
    "Sarnevo 3D helps a dentist explain findings and treatments at the chair:\n"
    "illustrated topic galleries in German and English, an interactive 3D model\n"
    "of head, jaws and teeth configured tooth by tooth by a findings string, and\n"
    "a patient's own findings fetched from the practice server through an\n"
    "end-to-end encrypted relay.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SARNEVO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${SARNEVO_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
