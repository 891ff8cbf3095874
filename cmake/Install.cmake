# Install.cmake — installing the Linux program and packaging it for Debian.
#
#   cmake --install build --prefix PREFIX   lays out:
#     PREFIX/bin/glimmerset                               the window run and the renderer
#     PREFIX/libexec/xscreensaver/glimmerset              the hack (the same program, a copy:
#                                                         packages relocate, links would dangle)
#     PREFIX/share/xscreensaver/config/glimmerset.xml     XScreenSaver's settings for it
#     PREFIX/share/man/man6/glimmerset.6                  the manual page
#     PREFIX/share/applications/glimmerset.desktop        the windowed show in the desktop's menu
#   cpack -G DEB (in the build folder) makes glimmerset_<version>_<arch>.deb for /usr.
if(TARGET glimmerset)
  include(GNUInstallDirs)
  set(GLIMMERSET_LINUX_ASSETS ${CMAKE_SOURCE_DIR}/assets/linux)
  install(TARGETS glimmerset RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS glimmerset RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)  # a second copy
  install(FILES ${GLIMMERSET_LINUX_ASSETS}/glimmerset.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
  install(FILES ${GLIMMERSET_LINUX_ASSETS}/glimmerset.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${GLIMMERSET_LINUX_ASSETS}/glimmerset.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

  set(GLIMMERSET_MAINTAINER "Glimmerset developers <glimmerset@glimmerset.org>"
      CACHE STRING "Maintainer named in the Debian package")
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME glimmerset)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_VENDOR "Glimmerset")
  set(CPACK_PACKAGE_CONTACT "${GLIMMERSET_MAINTAINER}")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "software-rendered particle screen saver")
  set(CPACK_PACKAGE_DESCRIPTION "A slowly turning cloud of 17000 glowing particles, drawn in software.\n\
Runs full screen or in a window, as an XScreenSaver hack, as a Wayland\n\
screen saver started by an idle manager such as swayidle, or headless to\n\
render pictures and record videos of scripted shows (tunings).")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)   # glimmerset_<version>_<arch>.deb
  set(CPACK_DEBIAN_PACKAGE_SECTION x11)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${GLIMMERSET_SITE_URL}")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver, swayidle")
  find_program(GLIMMERSET_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(GLIMMERSET_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)    # the libraries the program really links
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, libx11-6, libxext6, libwayland-client0, libc6, libstdc++6, libgcc-s1")
  endif()
  include(CPack)
endif()
