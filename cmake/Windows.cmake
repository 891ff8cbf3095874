# Windows.cmake — the Windows targets, cross-built with mingw-w64 (presets win64, win32).
#
#   Glimmerset.scr         the screen saver: the Win32 backend, resources, manifest
#   glimmerset.exe         the headless renderer (--render), as on Linux   (64-bit only)
#   glimmerset_tests.exe   the core's tests on the headless backend        (64-bit only)
#
# The 32-bit build makes the saver alone: these machines cannot run 32-bit programs, so its
# tests could not run here anyway. `cpack` in the build folder zips the saver with the
# README and the install note.
enable_language(RC)

set(GLIMMERSET_WINDOWS_DEFINITIONS UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
    _WIN32_WINNT=0x0601 WINVER=0x0601)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(GLIMMERSET_WINDOWS_ARCH win64)
else()
  set(GLIMMERSET_WINDOWS_ARCH win32)
endif()

# The Win32 backend, with the common picture decoder it shares with Linux.
file(GLOB WIN32_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/win32/*.cpp)
add_library(glimmerset_win32 STATIC ${WIN32_SOURCES}
  ${CMAKE_SOURCE_DIR}/src/platform/common/picture_bytes.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/common/bitmap_resource.cpp)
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
file(WRITE ${CMAKE_BINARY_DIR}/generated/windows/version.rc.new
  "#define GLIMMERSET_VERSION_MAJOR ${PROJECT_VERSION_MAJOR}\n"
  "#define GLIMMERSET_VERSION_MINOR ${PROJECT_VERSION_MINOR}\n"
  "#define GLIMMERSET_VERSION_PATCH ${PROJECT_VERSION_PATCH}\n"
  "#define GLIMMERSET_VERSION_TEXT \"${PROJECT_VERSION}\"\n")
configure_file(${CMAKE_BINARY_DIR}/generated/windows/version.rc.new
               ${CMAKE_BINARY_DIR}/generated/windows/version.rc COPYONLY)

# The screen saver.
add_executable(glimmerset_scr WIN32 ${CMAKE_SOURCE_DIR}/src/main/windows_main.cpp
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
    ${CMAKE_SOURCE_DIR}/src/main/options.cpp ${CMAKE_SOURCE_DIR}/src/main/render.cpp
    ${CMAKE_SOURCE_DIR}/src/main/frame_checksum.cpp ${CMAKE_SOURCE_DIR}/src/main/tuning_file.cpp
    ${CMAKE_SOURCE_DIR}/src/main/output_file.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/headless/bind.cpp)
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
endif()

# The zip: Glimmerset-<version>-win64.zip (or -win32) with the saver, README and install note.
install(TARGETS glimmerset_scr RUNTIME DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/assets/windows/INSTALL.txt DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Glimmerset)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME Glimmerset-${PROJECT_VERSION}-${GLIMMERSET_WINDOWS_ARCH})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
