# LinuxData.cmake — the files the Linux installation holds beside the program, made at
# build time into BUILD/linux/ by the target glimmerset_linux_data (part of `all`):
#   icons/hicolor/NxN/apps/glimmerset.png   the icon theme, drawn by the icon generator
#   glimmerset.6                             the manual page with the key names of a tuning
#                                            (glimmerset_key_list, from the program's tables)
#   glimmerset.6.gz, changelog.Debian.gz     gzip -9n: no name or time stored, so the same
#                                            sources give the same bytes
#   org.glimmerset.Glimmerset.metainfo.xml   the AppStream record, its release taken from
#                                            the changelog's top entry
# The changelog is the one place a release is named: its top entry must carry the
# project's version, and its Debian revision becomes the package's.
set(GLIMMERSET_LINUX_ASSETS ${CMAKE_SOURCE_DIR}/assets/linux)
set(GLIMMERSET_LINUX_DATA ${CMAKE_BINARY_DIR}/linux)

# --- the release, from the changelog's top entry --------------------------------------
file(STRINGS ${GLIMMERSET_LINUX_ASSETS}/changelog GLIMMERSET_CHANGELOG_HEAD LIMIT_COUNT 1)
file(STRINGS ${GLIMMERSET_LINUX_ASSETS}/changelog GLIMMERSET_CHANGELOG_SIGNATURE REGEX "^ -- " LIMIT_COUNT 1)
if(NOT GLIMMERSET_CHANGELOG_HEAD MATCHES "^glimmerset \\(([^()-]+)-([0-9]+)\\) ")
  message(FATAL_ERROR "assets/linux/changelog: the first line must read 'glimmerset (VERSION-REVISION) ...'")
endif()
set(GLIMMERSET_RELEASE_VERSION ${CMAKE_MATCH_1})
set(GLIMMERSET_DEBIAN_REVISION ${CMAKE_MATCH_2})
if(NOT GLIMMERSET_RELEASE_VERSION STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "assets/linux/changelog names release ${GLIMMERSET_RELEASE_VERSION}, "
                      "the project is ${PROJECT_VERSION}: add a changelog entry for the new release")
endif()
if(NOT GLIMMERSET_CHANGELOG_SIGNATURE MATCHES ", ([0-9][0-9]?) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "assets/linux/changelog: the top entry's signature line has no RFC 2822 date")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1")
if(month LESS 10)
  set(month 0${month})
endif()
if(day LESS 10)
  set(day 0${day})
endif()
set(GLIMMERSET_RELEASE_DATE ${year}-${month}-${day})

# --- the files -----------------------------------------------------------------------
configure_file(${GLIMMERSET_LINUX_ASSETS}/org.glimmerset.Glimmerset.metainfo.xml.in
               ${GLIMMERSET_LINUX_DATA}/org.glimmerset.Glimmerset.metainfo.xml @ONLY)

set(GLIMMERSET_ICON_SIZES 16 22 24 32 48 64 128 256)
set(GLIMMERSET_ICON_FILES "")
foreach(size ${GLIMMERSET_ICON_SIZES})
  list(APPEND GLIMMERSET_ICON_FILES ${GLIMMERSET_LINUX_DATA}/icons/hicolor/${size}x${size}/apps/glimmerset.png)
endforeach()
add_custom_command(
  OUTPUT ${GLIMMERSET_ICON_FILES}
  COMMAND glimmerset_icon_generator --hicolor ${GLIMMERSET_LINUX_DATA}/icons/hicolor
  DEPENDS glimmerset_icon_generator
  COMMENT "Drawing the icon theme's pictures"
  VERBATIM)

# The manual page's key names, keys and options come from the program's own tables, so they cannot
# drift; tools/site puts the same lists on the Tunings and Keys pages.
add_executable(glimmerset_key_list src/main/key_list_main.cpp src/renderer/option_table.cpp)
target_link_libraries(glimmerset_key_list PRIVATE glimmerset_core)
set_target_properties(glimmerset_key_list PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_custom_command(
  OUTPUT ${GLIMMERSET_LINUX_DATA}/glimmerset.6
  COMMAND glimmerset_key_list roff ${GLIMMERSET_LINUX_ASSETS}/glimmerset.6 ${GLIMMERSET_LINUX_DATA}/glimmerset.6
  DEPENDS glimmerset_key_list ${GLIMMERSET_LINUX_ASSETS}/glimmerset.6
  COMMENT "Writing the key names, the keys and the options into the manual page"
  VERBATIM)

set(GLIMMERSET_GZIPPED "")
foreach(pair "${GLIMMERSET_LINUX_DATA}/glimmerset.6|glimmerset.6.gz" "${GLIMMERSET_LINUX_ASSETS}/changelog|changelog.Debian.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 target)
  add_custom_command(
    OUTPUT ${GLIMMERSET_LINUX_DATA}/${target}
    COMMAND sh -c "gzip -9n <\"$0\" >\"$1\"" ${source} ${GLIMMERSET_LINUX_DATA}/${target}
    DEPENDS ${source}
    COMMENT "Compressing ${target}"
    VERBATIM)
  list(APPEND GLIMMERSET_GZIPPED ${GLIMMERSET_LINUX_DATA}/${target})
endforeach()

add_custom_target(glimmerset_linux_data ALL DEPENDS ${GLIMMERSET_ICON_FILES} ${GLIMMERSET_GZIPPED})
