# i686-w64-mingw32.cmake — cross build of the 32-bit Windows saver with mingw-w64.
#
# Every floating-point operation in SSE2 registers: x87 arithmetic keeps extra precision
# and would round scene maths differently from the x86_64 builds, so the same tuning would
# draw a different show.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(GLIMMERSET_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
