# Install.cmake — installing the Linux program and packaging it for Debian.
#
#   cmake --install build --prefix PREFIX   lays out:
#     PREFIX/bin/glimmerset                               the window run, the renderer, the savers
#     PREFIX/libexec/xscreensaver/glimmerset              the hack: a relative link to bin/glimmerset
#                                                         (the program finds its real path itself)
#     PREFIX/share/xscreensaver/config/glimmerset.xml     XScreenSaver's settings for it
#     PREFIX/share/man/man6/glimmerset.6.gz               the manual page
#     PREFIX/share/applications/glimmerset.desktop        the windowed show in the desktop's menu
#     PREFIX/share/icons/hicolor/NxN/apps/glimmerset.png  its icon, 16 to 256 pixels
#     PREFIX/share/metainfo/org.glimmerset.Glimmerset.metainfo.xml   the software centres' record
#     PREFIX/share/doc/glimmerset/copyright, changelog.Debian.gz
#     PREFIX/share/lintian/overrides/glimmerset            a false alarm of the package checker
#     PREFIX/lib/systemd/user/glimmerset.service           the idle watcher's systemd user unit, for
#                                                         /usr and /usr/local; for a prefix in the
#                                                         home folder ~/.local/share/systemd/user/
#                                                         (InstallUserUnit.cmake says why)
#   cpack -G DEB (in the build folder) makes glimmerset_<version>-<revision>_<arch>.deb for
#   /usr; the `package` preset (build-deb) builds the program with the hardening flags for it.
if(TARGET glimmerset)
  include(GNUInstallDirs)
  include(cmake/LinuxData.cmake)

  install(TARGETS glimmerset RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install (the package's) also drops what the linker leaves behind that no one
  # reads at run time: the compilers' .comment and the bare .note section, as dh_strip does.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/glimmerset\"
                      RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"objcopy could not remove the unneeded sections (\${status})\")
      endif()
    endif()")

  # The hack is the same program: a relative link keeps it right wherever the tree is unpacked.
  file(RELATIVE_PATH GLIMMERSET_HACK_LINK /p/${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver /p/${CMAKE_INSTALL_BINDIR}/glimmerset)
  file(MAKE_DIRECTORY ${GLIMMERSET_LINUX_DATA}/hack)
  file(CREATE_LINK ${GLIMMERSET_HACK_LINK} ${GLIMMERSET_LINUX_DATA}/hack/glimmerset SYMBOLIC)
  install(FILES ${GLIMMERSET_LINUX_DATA}/hack/glimmerset DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)

  install(FILES ${GLIMMERSET_LINUX_ASSETS}/glimmerset.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
  install(FILES ${GLIMMERSET_LINUX_DATA}/glimmerset.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${GLIMMERSET_LINUX_ASSETS}/glimmerset.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(DIRECTORY ${GLIMMERSET_LINUX_DATA}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  install(FILES ${GLIMMERSET_LINUX_DATA}/org.glimmerset.Glimmerset.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${GLIMMERSET_LINUX_ASSETS}/copyright ${GLIMMERSET_LINUX_DATA}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/glimmerset)
  # The idle watcher's user unit goes where the user's systemd looks, which depends on the
  # prefix given to `cmake --install`: the script chooses at install time.
  install(CODE "
    set(GLIMMERSET_UNIT_SOURCE \"${GLIMMERSET_LINUX_ASSETS}/glimmerset.service\")
    set(GLIMMERSET_UNIT_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    include(\"${CMAKE_CURRENT_LIST_DIR}/InstallUserUnit.cmake\")")
  install(FILES ${GLIMMERSET_LINUX_ASSETS}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
          RENAME glimmerset)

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
screen saver started by its own idle watcher (a systemd user unit for GNOME,\n\
KDE Plasma and wlroots compositors) or an idle manager, or headless to\n\
render pictures and record videos of scripted shows (tunings).")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)   # glimmerset_<version>-<revision>_<arch>.deb
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${GLIMMERSET_DEBIAN_REVISION})
  set(CPACK_DEBIAN_PACKAGE_SECTION x11)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${GLIMMERSET_SITE_URL}")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver, swayidle")
  find_program(GLIMMERSET_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(GLIMMERSET_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)    # the libraries the program really links
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, libx11-6, libxext6, libwayland-client0, libsystemd0, libc6, libstdc++6, libgcc-s1")
  endif()
  include(CPack)
endif()
