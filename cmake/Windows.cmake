# Windows.cmake — the Windows targets, cross-built with mingw-w64 (presets win64, win32).
#
#   Glimmerset.scr         the screen saver: the Win32 backend, resources, manifest
#   glimmerset.exe         the headless renderer (--render), as on Linux   (64-bit only)
#   glimmerset_tests.exe   the core's tests on the headless backend        (64-bit only)
#   test-helpers/*.exe     the system tests' Win32 helpers (WineHelpers.cmake; 64-bit only)
#
# The 32-bit build makes the saver alone: these machines cannot run 32-bit programs, so its
# tests could not run here anyway. The target `installer` makes the NSIS installer
# Glimmerset-<version>-win64-setup.exe (or -win32-); `cpack` in the build folder zips the
# saver with a Windows README.txt.
enable_language(RC)

set(GLIMMERSET_WINDOWS_DEFINITIONS UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
    _WIN32_WINNT=0x0601 WINVER=0x0601)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(GLIMMERSET_WINDOWS_ARCH win64)
else()
  set(GLIMMERSET_WINDOWS_ARCH win32)
endif()

# The Win32 backend, with the common picture decoder and scaler it shares with Linux, and
# the threads the tests' headless platform starts the same way.
file(GLOB WIN32_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/win32/*.cpp)
add_library(glimmerset_win32 STATIC ${WIN32_SOURCES}
  ${CMAKE_SOURCE_DIR}/src/platform/common/native_threads.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/common/picture_bytes.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/common/bitmap_resource.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/common/picture_scale.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/common/decision_log.cpp)
target_include_directories(glimmerset_win32 PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(glimmerset_win32 SYSTEM PRIVATE /usr/include/stb)
target_compile_definitions(glimmerset_win32 PRIVATE ${GLIMMERSET_WINDOWS_DEFINITIONS})
target_link_libraries(glimmerset_win32 PUBLIC user32 gdi32 winmm shell32 ole32 kernel32)

# Resources: one BITMAP per label picture, named in capitals after its file; the icon,
# the name, the version and the manifest come from assets/windows/glimmerset.rc.
file(GLOB GLIMMERSET_RC_PICTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/pictures/*.bmp)
list(SORT GLIMMERSET_RC_PICTURES)
set(pictures_rc "// Generated from assets/pictures by cmake/Windows.cmake; do not edit.\n")
foreach(path ${GLIMMERSET_RC_PICTURES})
  get_filename_component(name ${path} NAME_WE)
  string(TOUPPER ${name} name)
  string(APPEND pictures_rc "${name} BITMAP \"${path}\"\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/generated/windows/pictures.rc.new "${pictures_rc}")
configure_file(${CMAKE_BINARY_DIR}/generated/windows/pictures.rc.new
               ${CMAKE_BINARY_DIR}/generated/windows/pictures.rc COPYONLY)
# The version the saver, its installer and the zip carry: the project's, unless a build is
# made for another one (an upgrade test needs a saver that really is newer).
set(GLIMMERSET_WINDOWS_VERSION_OVERRIDE "" CACHE STRING
  "Version MAJOR.MINOR.PATCH of the Windows saver and its installer (empty: the project's)")
if(GLIMMERSET_WINDOWS_VERSION_OVERRIDE STREQUAL "")
  set(GLIMMERSET_WINDOWS_VERSION ${PROJECT_VERSION})
elseif(GLIMMERSET_WINDOWS_VERSION_OVERRIDE MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  set(GLIMMERSET_WINDOWS_VERSION ${GLIMMERSET_WINDOWS_VERSION_OVERRIDE})
else()
  message(FATAL_ERROR "GLIMMERSET_WINDOWS_VERSION_OVERRIDE is '${GLIMMERSET_WINDOWS_VERSION_OVERRIDE}': "
    "it must be MAJOR.MINOR.PATCH, three numbers, or empty for the project's version")
endif()
string(REPLACE "." ";" version_parts ${GLIMMERSET_WINDOWS_VERSION})
list(GET version_parts 0 version_major)
list(GET version_parts 1 version_minor)
list(GET version_parts 2 version_patch)
file(WRITE ${CMAKE_BINARY_DIR}/generated/windows/version.rc.new
  "#define GLIMMERSET_VERSION_MAJOR ${version_major}\n"
  "#define GLIMMERSET_VERSION_MINOR ${version_minor}\n"
  "#define GLIMMERSET_VERSION_PATCH ${version_patch}\n"
  "#define GLIMMERSET_VERSION_TEXT \"${GLIMMERSET_WINDOWS_VERSION}\"\n")
configure_file(${CMAKE_BINARY_DIR}/generated/windows/version.rc.new
               ${CMAKE_BINARY_DIR}/generated/windows/version.rc COPYONLY)

# The screen saver.
add_executable(glimmerset_scr WIN32 ${CMAKE_SOURCE_DIR}/src/main/windows_main.cpp
  ${CMAKE_SOURCE_DIR}/src/main/win32_bind.cpp
  ${CMAKE_SOURCE_DIR}/assets/windows/glimmerset.rc)
set_target_properties(glimmerset_scr PROPERTIES OUTPUT_NAME Glimmerset SUFFIX .scr
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_include_directories(glimmerset_scr PRIVATE ${CMAKE_SOURCE_DIR}/assets/windows
  ${CMAKE_BINARY_DIR}/generated/windows)
target_compile_definitions(glimmerset_scr PRIVATE ${GLIMMERSET_WINDOWS_DEFINITIONS})
target_compile_options(glimmerset_scr PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-municode>)
# -s: the static runtime brings its debug sections along; a release saver needs none.
target_link_options(glimmerset_scr PRIVATE -municode -mwindows $<$<CONFIG:Release,MinSizeRel>:-s>)
target_link_libraries(glimmerset_scr PRIVATE glimmerset_core glimmerset_win32)
set_source_files_properties(${CMAKE_SOURCE_DIR}/assets/windows/glimmerset.rc PROPERTIES OBJECT_DEPENDS
  "${GLIMMERSET_RC_PICTURES};${CMAKE_SOURCE_DIR}/assets/windows/glimmerset.ico;${CMAKE_SOURCE_DIR}/assets/windows/glimmerset.manifest")

if(GLIMMERSET_WINDOWS_ARCH STREQUAL "win64")
  # The headless renderer: the same options, show and pictures as `glimmerset --render`.
  add_executable(glimmerset_render ${CMAKE_SOURCE_DIR}/src/main/windows_render_main.cpp
    ${CMAKE_SOURCE_DIR}/src/renderer/options.cpp ${CMAKE_SOURCE_DIR}/src/renderer/option_table.cpp ${CMAKE_SOURCE_DIR}/src/renderer/render.cpp
    ${CMAKE_SOURCE_DIR}/src/renderer/frame_checksum.cpp ${CMAKE_SOURCE_DIR}/src/renderer/tuning_file.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/common/output_file.cpp ${CMAKE_SOURCE_DIR}/src/platform/common/output_target.cpp
    ${CMAKE_SOURCE_DIR}/src/renderer/progress_bar.cpp ${CMAKE_SOURCE_DIR}/src/main/headless_bind.cpp)
  set_target_properties(glimmerset_render PROPERTIES OUTPUT_NAME glimmerset
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_compile_definitions(glimmerset_render PRIVATE GLIMMERSET_VERSION="${PROJECT_VERSION}"
    ${GLIMMERSET_WINDOWS_DEFINITIONS})
  target_compile_options(glimmerset_render PRIVATE -municode)
  target_link_options(glimmerset_render PRIVATE -municode)
  target_include_directories(glimmerset_render SYSTEM PRIVATE /usr/include/stb)
  target_link_libraries(glimmerset_render PRIVATE glimmerset_core glimmerset_headless)

  # GoogleTest from Debian's sources, built by the cross compiler for the test program
  # (its project defines GTest::gtest and GTest::gtest_main).
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  include(cmake/WineHelpers.cmake)
endif()

# The installer, built by NSIS's makensis from assets/windows/installer/glimmerset.nsi:
# the saver into the system folder, an uninstaller, the entry in the list of installed
# programs, and Glimmerset as the active screen saver (the earlier one recorded for the
# uninstaller).
find_program(GLIMMERSET_MAKENSIS makensis)
set(GLIMMERSET_INSTALLER
  ${CMAKE_BINARY_DIR}/Glimmerset-${GLIMMERSET_WINDOWS_VERSION}-${GLIMMERSET_WINDOWS_ARCH}-setup.exe)
set(installer_script ${CMAKE_SOURCE_DIR}/assets/windows/installer/glimmerset.nsi)
if(GLIMMERSET_MAKENSIS)
  add_custom_command(OUTPUT ${GLIMMERSET_INSTALLER}
    COMMAND ${GLIMMERSET_MAKENSIS} -V2 -INPUTCHARSET UTF8
      -DVERSION=${GLIMMERSET_WINDOWS_VERSION} -DARCH=${GLIMMERSET_WINDOWS_ARCH}
      -DSCR=$<TARGET_FILE:glimmerset_scr> -DICON=${CMAKE_SOURCE_DIR}/assets/windows/glimmerset.ico
      -DSITE_URL=${GLIMMERSET_SITE_URL} -DOUTFILE=${GLIMMERSET_INSTALLER} ${installer_script}
    DEPENDS glimmerset_scr $<TARGET_FILE:glimmerset_scr> ${installer_script}
      ${CMAKE_SOURCE_DIR}/assets/windows/glimmerset.ico
    COMMENT "Making Glimmerset-${GLIMMERSET_WINDOWS_VERSION}-${GLIMMERSET_WINDOWS_ARCH}-setup.exe"
    VERBATIM)
  add_custom_target(installer DEPENDS ${GLIMMERSET_INSTALLER})
else()
  add_custom_target(installer
    COMMAND ${CMAKE_COMMAND} -E echo "The installer needs makensis (Debian package nsis; tools/setup installs it)."
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()

# The zip: Glimmerset-<version>-win64.zip (or -win32) with the saver and README.txt, the
# Windows user's note (CR LF line ends, so that Notepad of any Windows version shows lines).
configure_file(${CMAKE_SOURCE_DIR}/assets/windows/README.txt ${CMAKE_BINARY_DIR}/generated/windows/README.txt
  @ONLY NEWLINE_STYLE CRLF)
install(TARGETS glimmerset_scr RUNTIME DESTINATION .)
install(FILES ${CMAKE_BINARY_DIR}/generated/windows/README.txt DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Glimmerset)
set(CPACK_PACKAGE_VERSION ${GLIMMERSET_WINDOWS_VERSION})
set(CPACK_PACKAGE_FILE_NAME Glimmerset-${GLIMMERSET_WINDOWS_VERSION}-${GLIMMERSET_WINDOWS_ARCH})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
