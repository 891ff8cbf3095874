# Wayland.cmake — the Wayland screen saver inside the Linux program: the libwayland-client
# backend (src/platform/wayland), its protocol code made by wayland-scanner at build time,
# the idle watcher that starts it (src/idle), and the test clients
# the Wayland system tests use (tests/system/helpers/wayland): a pointer they move and
# click with, a compositor without a layer shell, a window that holds off idle and a
# notification; and stand-ins for GNOME's session manager and its idle monitor.
#
# The layer-shell description is ours (src/platform/wayland/protocols); xdg-shell (which it
# names, and GNOME's full-screen windows use) and xdg-activation come from the
# wayland-protocols package.
if(TARGET glimmerset)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
  pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
  find_program(WAYLAND_SCANNER wayland-scanner)
  if(NOT WAYLAND_SCANNER OR NOT WAYLAND_PROTOCOLS_DIR)
    message(FATAL_ERROR "the Wayland saver needs wayland-scanner and wayland-protocols: "
                        "apt-get install libwayland-dev wayland-protocols")
  endif()
  set(WAYLAND_GENERATED ${CMAKE_BINARY_DIR}/generated/wayland)
  file(MAKE_DIRECTORY ${WAYLAND_GENERATED})

  # <name>-client-protocol.h and <name>-protocol.c for one protocol description.
  function(glimmerset_wayland_protocol xml name sources_var)
    set(header ${WAYLAND_GENERATED}/${name}-client-protocol.h)
    set(code ${WAYLAND_GENERATED}/${name}-protocol.c)
    add_custom_command(OUTPUT ${header} COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
                       DEPENDS ${xml} VERBATIM)
    add_custom_command(OUTPUT ${code} COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
                       DEPENDS ${xml} VERBATIM)
    set(${sources_var} ${${sources_var}} ${header} ${code} PARENT_SCOPE)
  endfunction()

  set(WAYLAND_PROTOCOL_SOURCES "")
  glimmerset_wayland_protocol(${CMAKE_SOURCE_DIR}/src/platform/wayland/protocols/wlr-layer-shell-unstable-v1.xml
                              wlr-layer-shell-unstable-v1 WAYLAND_PROTOCOL_SOURCES)
  glimmerset_wayland_protocol(${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml
                              xdg-shell WAYLAND_PROTOCOL_SOURCES)
  glimmerset_wayland_protocol(${WAYLAND_PROTOCOLS_DIR}/staging/xdg-activation/xdg-activation-v1.xml
                              xdg-activation-v1 WAYLAND_PROTOCOL_SOURCES)
  glimmerset_wayland_protocol(${WAYLAND_PROTOCOLS_DIR}/unstable/xdg-output/xdg-output-unstable-v1.xml
                              xdg-output-unstable-v1 WAYLAND_PROTOCOL_SOURCES)

  file(GLOB WAYLAND_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/wayland/*.cpp)
  add_library(glimmerset_wayland STATIC ${WAYLAND_SOURCES} ${WAYLAND_PROTOCOL_SOURCES})
  target_include_directories(glimmerset_wayland PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_include_directories(glimmerset_wayland SYSTEM PRIVATE ${WAYLAND_GENERATED})
  target_link_libraries(glimmerset_wayland PUBLIC PkgConfig::WAYLAND_CLIENT glimmerset_headless glimmerset_posix_savers)
  target_link_libraries(glimmerset PRIVATE glimmerset_wayland)

  # The idle watcher (src/idle): the compositor's idle protocols, the
  # standard one and KDE's (from plasma-wayland-protocols), and GNOME's idle monitor over
  # sd-bus.
  pkg_check_modules(LIBSYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
  target_link_libraries(glimmerset_wayland PRIVATE PkgConfig::LIBSYSTEMD)  # the desktops' lock screens
  find_file(KDE_IDLE_XML idle.xml PATHS /usr/share/plasma-wayland-protocols NO_DEFAULT_PATH)
  if(NOT KDE_IDLE_XML)
    message(FATAL_ERROR "the idle watcher needs KDE's idle protocol: apt-get install plasma-wayland-protocols")
  endif()
  set(IDLE_PROTOCOL_SOURCES "")
  glimmerset_wayland_protocol(${WAYLAND_PROTOCOLS_DIR}/staging/ext-idle-notify/ext-idle-notify-v1.xml
                              ext-idle-notify-v1 IDLE_PROTOCOL_SOURCES)
  glimmerset_wayland_protocol(${KDE_IDLE_XML} kde-idle IDLE_PROTOCOL_SOURCES)
  file(GLOB IDLE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/idle/*.cpp)
  add_library(glimmerset_idle STATIC ${IDLE_SOURCES} ${IDLE_PROTOCOL_SOURCES})
  target_include_directories(glimmerset_idle PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_include_directories(glimmerset_idle SYSTEM PRIVATE ${WAYLAND_GENERATED})
  # The saver's library gives the xdg-output protocol and the output-name rules, which the
  # watcher's start check shares with the saver.
  target_link_libraries(glimmerset_idle PUBLIC PkgConfig::WAYLAND_CLIENT PkgConfig::LIBSYSTEMD glimmerset_posix_savers
                        glimmerset_wayland)
  target_link_libraries(glimmerset PRIVATE glimmerset_idle)

  # The Wayland system tests' helpers (tests/system/helpers/wayland), built with the tests.
  # Each kind shares one file: the clients client.c, the compositors server.c, the D-Bus
  # stand-ins bus_stand_in.c.
  if(BUILD_TESTING)
    set(TEST_HELPERS ${CMAKE_SOURCE_DIR}/tests/system/helpers/wayland)
    pkg_check_modules(WAYLAND_SERVER REQUIRED IMPORTED_TARGET wayland-server)
    add_library(wayland_test_client STATIC ${TEST_HELPERS}/client.c)
    target_link_libraries(wayland_test_client PUBLIC PkgConfig::WAYLAND_CLIENT)
    add_library(wayland_test_server STATIC ${TEST_HELPERS}/server.c)
    target_link_libraries(wayland_test_server PUBLIC PkgConfig::WAYLAND_SERVER)
    add_library(test_bus_stand_in STATIC ${TEST_HELPERS}/bus_stand_in.c)
    target_link_libraries(test_bus_stand_in PUBLIC PkgConfig::LIBSYSTEMD)

    # The test pointer: a headless compositor has no pointer device until a client makes one.
    set(TEST_POINTER_SOURCES "")
    glimmerset_wayland_protocol(${TEST_HELPERS}/virtual-pointer-unstable-v1.xml
                                virtual-pointer-unstable-v1 TEST_POINTER_SOURCES)
    add_executable(wayland_test_pointer ${TEST_HELPERS}/test_pointer.c ${TEST_POINTER_SOURCES})
    target_include_directories(wayland_test_pointer SYSTEM PRIVATE ${WAYLAND_GENERATED})
    target_link_libraries(wayland_test_pointer PRIVATE wayland_test_client)
    set_target_properties(wayland_test_pointer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

    # A compositor without a layer shell, as GNOME's: the saver must say so and give up.
    add_executable(wayland_test_bare_compositor ${TEST_HELPERS}/test_bare_compositor.c)
    target_link_libraries(wayland_test_bare_compositor PRIVATE wayland_test_server)
    set_target_properties(wayland_test_bare_compositor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

    # A compositor as small as a screen locker's own (no seat, no xdg shell, the connection
    # handed over in WAYLAND_SOCKET), which runs the saver as the lock's background.
    set(LOCKER_PROTOCOL_SOURCES "")
    foreach(protocol wlr-layer-shell-unstable-v1 xdg-output-unstable-v1)
      set(header ${WAYLAND_GENERATED}/${protocol}-server-protocol.h)
      if(protocol STREQUAL "wlr-layer-shell-unstable-v1")
        set(xml ${CMAKE_SOURCE_DIR}/src/platform/wayland/protocols/${protocol}.xml)
      else()
        set(xml ${WAYLAND_PROTOCOLS_DIR}/unstable/xdg-output/${protocol}.xml)
      endif()
      add_custom_command(OUTPUT ${header} COMMAND ${WAYLAND_SCANNER} server-header ${xml} ${header}
                         DEPENDS ${xml} VERBATIM)
      list(APPEND LOCKER_PROTOCOL_SOURCES ${header} ${WAYLAND_GENERATED}/${protocol}-protocol.c)
    endforeach()
    # The layer shell's popups are xdg-shell's.
    add_executable(wayland_test_locker_compositor ${TEST_HELPERS}/test_locker_compositor.c ${LOCKER_PROTOCOL_SOURCES}
                   ${WAYLAND_GENERATED}/xdg-shell-protocol.c)
    target_include_directories(wayland_test_locker_compositor SYSTEM PRIVATE ${WAYLAND_GENERATED})
    target_link_libraries(wayland_test_locker_compositor PRIVATE wayland_test_server)
    set_target_properties(wayland_test_locker_compositor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

    # A client that holds off idle, as a video player does: an idle inhibitor on a window of its own.
    set(TEST_INHIBITOR_SOURCES "")
    glimmerset_wayland_protocol(${WAYLAND_PROTOCOLS_DIR}/unstable/idle-inhibit/idle-inhibit-unstable-v1.xml
                                idle-inhibit-unstable-v1 TEST_INHIBITOR_SOURCES)
    add_executable(wayland_test_inhibitor ${TEST_HELPERS}/test_inhibitor.c ${TEST_INHIBITOR_SOURCES}
                   ${WAYLAND_GENERATED}/xdg-shell-client-protocol.h ${WAYLAND_GENERATED}/xdg-shell-protocol.c)
    target_include_directories(wayland_test_inhibitor SYSTEM PRIVATE ${WAYLAND_GENERATED})
    target_link_libraries(wayland_test_inhibitor PRIVATE wayland_test_client)
    set_target_properties(wayland_test_inhibitor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

    # A notification, as a notification daemon shows one: a small overlay layer surface
    # without keyboard interactivity, where the pointer rests.
    add_executable(wayland_test_notification ${TEST_HELPERS}/test_notification.c
                   ${WAYLAND_GENERATED}/wlr-layer-shell-unstable-v1-client-protocol.h
                   ${WAYLAND_GENERATED}/wlr-layer-shell-unstable-v1-protocol.c
                   ${WAYLAND_GENERATED}/xdg-shell-client-protocol.h ${WAYLAND_GENERATED}/xdg-shell-protocol.c)
    target_include_directories(wayland_test_notification SYSTEM PRIVATE ${WAYLAND_GENERATED})
    target_link_libraries(wayland_test_notification PRIVATE wayland_test_client)
    set_target_properties(wayland_test_notification PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

    # GNOME's session manager as far as the idle watcher asks it, for a test's session bus:
    # an inhibitor of idle that comes and goes on command.
    add_executable(test_session_manager ${TEST_HELPERS}/test_session_manager.c)
    target_link_libraries(test_session_manager PRIVATE test_bus_stand_in)
    set_target_properties(test_session_manager PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

    # GNOME's idle monitor as far as the idle watcher uses it, for a test's own session bus:
    # idle and activity on command, and a monitor that refuses a watch or never answers.
    add_executable(test_idle_monitor ${TEST_HELPERS}/test_idle_monitor.c)
    target_link_libraries(test_idle_monitor PRIVATE test_bus_stand_in)
    set_target_properties(test_idle_monitor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

    # A desktop's screen saver service (GNOME's or KDE's lock screen) as far as the idle
    # watcher asks it, for a test's session bus: active and inactive on command.
    add_executable(test_screensaver ${TEST_HELPERS}/test_screensaver.c)
    target_link_libraries(test_screensaver PRIVATE test_bus_stand_in)
    set_target_properties(test_screensaver PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  endif()
endif()

# The saver's pure rules (which output shows the show, when the pointer has moved) and a
# mirror's scaler are tested without a compositor.
if(TARGET glimmerset_tests)
  target_sources(glimmerset_tests PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/wayland/saver_rules.cpp
                                          ${CMAKE_SOURCE_DIR}/src/platform/wayland/mirror_scaler.cpp
                                          ${CMAKE_SOURCE_DIR}/src/idle/idle_rules.cpp)
endif()
