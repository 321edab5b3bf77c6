# ---------------------------------------------------------------------------------------------
# The Debian package: cmake --build <build> --target package runs CPack's DEB generator over the
# install rules (app/ installs the program and its data). Added here: the manual page, the
# copyright file in Debian's machine-readable format and the Debian changelog, the last two in
# share/doc/tesaly-decoder and both compressed with gzip -9n as Debian policy asks (no time stamp,
# so the package is the same from one build to the next).
# Included from the top-level CMakeLists.txt, after the program's own install rules.
# ---------------------------------------------------------------------------------------------
include(GNUInstallDirs)

set(TD_PACKAGE_MAINTAINER "Tesaly Decoder developers <tesaly-decoder@users.noreply.github.com>"
    CACHE STRING "Name and address in the Debian package's Maintainer field")
set(TD_DEB_RELEASE 1)
set(TD_DEB_VERSION "${PROJECT_VERSION}-${TD_DEB_RELEASE}")
set(TD_DEB_MAINTAINER "${TD_PACKAGE_MAINTAINER}")

set(td_pkg_dir ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tesaly-decoder.1 ${td_pkg_dir}/tesaly-decoder.1 @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in ${td_pkg_dir}/changelog.Debian @ONLY)
find_program(TD_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${td_pkg_dir}/tesaly-decoder.1.gz ${td_pkg_dir}/changelog.Debian.gz
  COMMAND ${TD_GZIP} -9nkf ${td_pkg_dir}/tesaly-decoder.1 ${td_pkg_dir}/changelog.Debian
  DEPENDS ${td_pkg_dir}/tesaly-decoder.1 ${td_pkg_dir}/changelog.Debian
  COMMENT "Compressing the manual page and the Debian changelog"
  VERBATIM)
add_custom_target(td_package_docs ALL DEPENDS ${td_pkg_dir}/tesaly-decoder.1.gz ${td_pkg_dir}/changelog.Debian.gz)

install(FILES ${td_pkg_dir}/tesaly-decoder.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${td_pkg_dir}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tesaly-decoder)
# The lintian tags the package accepts, each with its reason (lintian reads them from here).
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tesaly-decoder)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tesaly-decoder)
set(CPACK_PACKAGE_VENDOR "Tesaly Decoder developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TD_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# RelWithDebInfo builds carry 20 MB of debugging data; the package ships the program stripped.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TD_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TD_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends from the libraries the program links (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Wayland sessions use Qt's Wayland platform plugin; the X11 one comes with libqt6gui6.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small skinned player for MPEG films, Video CD tracks and AVI files")
# The summary is the Description's first line; CPack indents the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Tesaly Decoder plays MPEG-1 and MPEG-2 films, the tracks of a Video CD and
AVI files in a small borderless window with bitmap buttons and seven colour
themes. It offers frame steps, fast wind, three speeds, a loop mode, a
counter in frames or seconds, double size and full screen. It plays through
libmpv.")
include(CPack)
