# Hardening.cmake — the distribution's hardening flags for the packaged program.
#
#   -DGLIMMERSET_HARDENING=ON   (the `package` preset sets it)
#
# The flags come from dpkg-buildflags with every hardening feature on (fortified library
# calls, stack protector, format checks, read-only relocations bound at start), as Debian
# builds its own packages. Its -O and -g are left out: the project's optimisation level
# stays, so the picture stays exactly the same, and the packaged program is stripped anyway.
# Without dpkg-buildflags the same flags are named here.
option(GLIMMERSET_HARDENING "Build with the distribution's hardening flags (dpkg-buildflags)" OFF)
if(NOT GLIMMERSET_HARDENING)
  return()
endif()

set(GLIMMERSET_HARDENING_CPPFLAGS -D_FORTIFY_SOURCE=2)
set(GLIMMERSET_HARDENING_CXXFLAGS -fstack-protector-strong -Wformat -Werror=format-security)
set(GLIMMERSET_HARDENING_CFLAGS ${GLIMMERSET_HARDENING_CXXFLAGS})
set(GLIMMERSET_HARDENING_LDFLAGS -Wl,-z,relro -Wl,-z,now)

find_program(GLIMMERSET_DPKG_BUILDFLAGS dpkg-buildflags)
if(GLIMMERSET_DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS CFLAGS LDFLAGS)
    # Run from the source folder so that its -ffile-prefix-map makes the build reproducible.
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${GLIMMERSET_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${status})")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-O|^-g")
    set(GLIMMERSET_HARDENING_${kind} ${flags})
  endforeach()
endif()

message(STATUS "Hardening: ${GLIMMERSET_HARDENING_CPPFLAGS} ${GLIMMERSET_HARDENING_CXXFLAGS} ${GLIMMERSET_HARDENING_LDFLAGS}")
add_compile_options(
  "$<$<COMPILE_LANGUAGE:CXX>:${GLIMMERSET_HARDENING_CPPFLAGS};${GLIMMERSET_HARDENING_CXXFLAGS}>"
  "$<$<COMPILE_LANGUAGE:C>:${GLIMMERSET_HARDENING_CPPFLAGS};${GLIMMERSET_HARDENING_CFLAGS}>")
add_link_options(${GLIMMERSET_HARDENING_LDFLAGS})
