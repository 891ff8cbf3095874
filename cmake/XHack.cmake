# XHack.cmake — the XScreenSaver hack inside the Linux program: the Xlib backend
# (src/platform/xhack, MIT-SHM from libXext), and the small X client the hack's system tests use
# to make, resize and destroy windows for it.
if(TARGET glimmerset)
  find_package(X11 REQUIRED)
  if(NOT TARGET X11::Xext)
    message(FATAL_ERROR "the hack needs libXext (MIT-SHM): apt-get install libxext-dev")
  endif()
  file(GLOB XHACK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/xhack/*.cpp)
  add_library(glimmerset_xhack STATIC ${XHACK_SOURCES})
  target_include_directories(glimmerset_xhack PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(glimmerset_xhack PUBLIC X11::X11 X11::Xext glimmerset_headless glimmerset_posix_savers)
  target_link_libraries(glimmerset PRIVATE glimmerset_xhack)

  add_executable(xhack_test_window tests/system/helpers/x11/test_window.c)
  target_link_libraries(xhack_test_window PRIVATE X11::X11)
  set_target_properties(xhack_test_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
