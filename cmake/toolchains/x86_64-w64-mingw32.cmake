# x86_64-w64-mingw32.cmake — cross build of the 64-bit Windows saver with mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(GLIMMERSET_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
