# Fuzz.cmake — libFuzzer harnesses for the tuning loader and the key-macro player.
#
# Configure a separate build with clang:
#   cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
#         -DGLIMMERSET_FUZZ=ON -DGLIMMERSET_DESKTOP=OFF -DGLIMMERSET_BENCH=OFF
#   cmake --build build-fuzz --target tuning_fuzz macro_fuzz
#   build-fuzz/fuzz/tuning_fuzz -runs=10000 fuzz/corpus/tuning
# The core and the headless platform are built with coverage and AddressSanitizer in such
# a build, so every target of it links the sanitizer runtime.
if(NOT GLIMMERSET_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "GLIMMERSET_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
endif()

foreach(lib glimmerset_core glimmerset_headless)
  target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  target_link_options(${lib} INTERFACE -fsanitize=address)
endforeach()

foreach(harness tuning_fuzz macro_fuzz)
  add_executable(${harness} ${CMAKE_SOURCE_DIR}/fuzz/${harness}.cpp ${CMAKE_SOURCE_DIR}/src/main/headless_bind.cpp)
  target_compile_options(${harness} PRIVATE -fsanitize=fuzzer,address -fno-omit-frame-pointer)
  target_link_options(${harness} PRIVATE -fsanitize=fuzzer,address)
  target_link_libraries(${harness} PRIVATE glimmerset_core glimmerset_headless)
  set_target_properties(${harness} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endforeach()
