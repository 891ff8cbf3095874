# InstallUserUnit.cmake — run by `cmake --install` (Install.cmake includes it at install
# time): writes the idle watcher's systemd user unit where the user's systemd looks for it,
# naming the program this install put in place, and lists it in install_manifest.txt so that
# removing the listed files removes it too.
#
#   prefix                      the unit
#   /usr                        /usr/lib/systemd/user/glimmerset.service (the Debian package's)
#   /usr/local                  /usr/local/lib/systemd/user/glimmerset.service
#   in the home folder          $XDG_DATA_HOME/systemd/user/glimmerset.service, that is
#   (~/.local, ~/opt/...)       ~/.local/share/systemd/user/ unless XDG_DATA_HOME says otherwise
#   any other (/opt/glimmerset) PREFIX/lib/systemd/user/glimmerset.service, with a note: no
#                               systemd looks there, `systemctl --user link` makes it known
#
# The user manager reads units from the folders of `systemd-analyze --user unit-paths`:
# PREFIX/lib/systemd/user for the two system prefixes, but for a user's own files only the
# data folder, never ~/.local/lib. The prefix is known only now (`--prefix`), which is why
# this is a script and not install(FILES).
#
# Set by its includer: GLIMMERSET_UNIT_SOURCE (assets/linux/glimmerset.service) and
# GLIMMERSET_UNIT_BINDIR (bin, relative to the prefix).

# A folder from the environment as the unit's path and the manifest name it: "/home/u/"
# and "/home/u" alike give /home/u/.local/share.
macro(glimmerset_folder_from_env variable name)
  cmake_path(SET ${variable} NORMALIZE "$ENV{${name}}")
  string(REGEX REPLACE "(.)/+$" "\\1" ${variable} "${${variable}}")
endmacro()

set(glimmerset_prefix "${CMAKE_INSTALL_PREFIX}")
glimmerset_folder_from_env(glimmerset_home HOME)
set(glimmerset_in_home FALSE)
if(IS_ABSOLUTE "${glimmerset_home}" AND NOT glimmerset_home STREQUAL "/")
  cmake_path(IS_PREFIX glimmerset_home "${glimmerset_prefix}" NORMALIZE glimmerset_in_home)
endif()

if(glimmerset_in_home)
  # An XDG_DATA_HOME that is not an absolute path counts for nothing (the XDG base folders
  # say so), and the default stands.
  glimmerset_folder_from_env(glimmerset_data_home XDG_DATA_HOME)
  if(NOT IS_ABSOLUTE "${glimmerset_data_home}")
    set(glimmerset_data_home "${glimmerset_home}/.local/share")
  endif()
  set(glimmerset_units "${glimmerset_data_home}/systemd/user")
else()
  set(glimmerset_units "${glimmerset_prefix}/lib/systemd/user")
endif()
set(glimmerset_unit "${glimmerset_units}/glimmerset.service")
set(glimmerset_staged_units "$ENV{DESTDIR}${glimmerset_units}")

# The unit names the program by its full path, the package's /usr/bin/glimmerset: under
# another prefix, the program installed there.
file(READ "${GLIMMERSET_UNIT_SOURCE}" glimmerset_unit_text)
string(REPLACE "/usr/bin/glimmerset" "${glimmerset_prefix}/${GLIMMERSET_UNIT_BINDIR}/glimmerset"
       glimmerset_unit_text "${glimmerset_unit_text}")
message(STATUS "Installing: ${glimmerset_staged_units}/glimmerset.service")
file(MAKE_DIRECTORY "${glimmerset_staged_units}")
file(WRITE "${glimmerset_staged_units}/glimmerset.service" "${glimmerset_unit_text}")
# install(FILES) adds each file it writes to this list, from which install_manifest.txt is
# written at the end of the install, by its final name (DESTDIR left out); a file written
# here must join it by hand.
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${glimmerset_unit}")

if(NOT glimmerset_in_home AND NOT glimmerset_prefix MATCHES "^/usr/?$|^/usr/local/?$")
  message(STATUS "The user's systemd does not look in ${glimmerset_units}: "
                 "`systemctl --user link ${glimmerset_unit}` makes the unit known to it")
endif()
