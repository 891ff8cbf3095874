# Web.cmake — the show in a web browser: the core compiled to WebAssembly with Debian's
# emscripten (preset `web`, build-web/), no SDL or other port, nothing fetched at build time.
#
#   glimmerset.js, glimmerset.wasm   the program the site's pages load: the live show on a
#                                    canvas (src/platform/web), or a tuning rendered
#                                    headless-style for a fixed number of frames
#
# One thread: a static host cannot send the headers that shared-memory threads need. The
# show's worker runs as a fiber on the page's one thread and yields to the browser at its
# wait points (Asyncify); the render pool runs with one thread. `tools/site` assembles the
# site around the program in build-web/site/.
#
# 128-bit vector instructions (wasm SIMD, which every browser in use runs): the raster's
# SSE2 forms are compiled as they are, emscripten's SSE2 header mapping each intrinsic to
# its wasm instruction, so the page draws four pixels a step and its pictures are the x86
# build's, bit for bit (integer lanes wrap and saturate alike, float lanes are IEEE single
# precision with denormals on both).
# Link-time optimisation lets the frame's small helpers inline across files, as they do
# within one, and bulk memory makes copies and fills single instructions; neither changes
# a result (WebAssembly has no fused multiply-add to contract into). Both are older than
# wasm SIMD in every browser.
set(GLIMMERSET_WEB_SIMD -msimd128 -msse2 -mbulk-memory -flto)

file(GLOB WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/*.cpp)
add_library(glimmerset_web STATIC ${WEB_SOURCES})
target_include_directories(glimmerset_web PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(glimmerset_web PUBLIC glimmerset_headless)

add_executable(glimmerset_page ${CMAKE_SOURCE_DIR}/src/main/web_main.cpp
  ${CMAKE_SOURCE_DIR}/src/main/web_bind.cpp
  ${CMAKE_SOURCE_DIR}/src/main/web_params.cpp
  ${CMAKE_SOURCE_DIR}/src/renderer/frame_checksum.cpp)
set_target_properties(glimmerset_page PROPERTIES OUTPUT_NAME glimmerset SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_compile_definitions(glimmerset_page PRIVATE GLIMMERSET_VERSION="${PROJECT_VERSION}")
target_link_libraries(glimmerset_page PRIVATE glimmerset_core glimmerset_web glimmerset_headless)
foreach(target glimmerset_core glimmerset_headless glimmerset_web glimmerset_page)
  target_compile_options(${target} PRIVATE ${GLIMMERSET_WEB_SIMD})
endforeach()
target_link_options(glimmerset_page PRIVATE
  ${GLIMMERSET_WEB_SIMD}
  -sASYNCIFY                      # the worker fiber and the loop's sleeps
  -sASYNCIFY_STACK_SIZE=65536
  # The frame's arithmetic never waits: it runs plain, without the unwind bookkeeping that
  # Asyncify otherwise adds to every function that makes an indirect call (a disc's blend,
  # a band's work). Only functions that cannot be on the stack at a wait belong here.
  -sASYNCIFY_REMOVE=@${CMAKE_SOURCE_DIR}/cmake/web_asyncify_remove.json
  -sALLOW_MEMORY_GROWTH=1         # the frame buffer follows the window's size
  -sMAXIMUM_MEMORY=2147483648
  -sINITIAL_MEMORY=67108864
  -sTOTAL_STACK=2097152
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ccall)
