// wide_runs.h — eight-pixel (AVX2) forms of the run loops, for processors that have them.
//
// SSE2 is the floor every build assumes; AVX2 is found out once, at start-up, and the run
// loops of blend_ops.h hand runs of 16 pixels and more to these forms when it is there.
// Each gives exactly the bits of the one-pixel form (pixel_ops.h), which the tests check on
// random pixels. The functions are compiled for AVX2 one by one (target attributes), so
// the rest of the program, the 32-bit Windows build included, keeps its SSE2 baseline.
#pragma once

#include <cstddef>
#include <cstdint>

using Pixel = std::uint32_t;

#if defined(__x86_64__) || defined(__i386__)
#define GLIMMERSET_WIDE_RUNS 1
#endif

namespace wide_runs {

#if defined(GLIMMERSET_WIDE_RUNS)
bool processorHasAvx2();   // what the processor offers (asked once)
extern bool useAvx2;       // the loops' choice: processorHasAvx2(); tests may switch it off
// dst[i] = Op::apply(dst[i], colour) for i < count, eight pixels per step. Op is one of the
// operation types of blend_ops.h; defined for every one of them.
template <class Op>
void fillRunAvx2(Pixel* dst, Pixel colour, std::size_t count);
#endif

}  // namespace wide_runs
