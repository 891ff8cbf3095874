// processor_check.cpp — CPUID feature flags and one SSE2 instruction.
#include "show/processor_check.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <emmintrin.h>
#define GLIMMERSET_X86 1
#endif

int cpuidWorks = 0;
int sse2Works = 0;

bool checkProcessor(std::wstring& message) {
#if GLIMMERSET_X86
    unsigned a = 0, b = 0, c = 0, d = 0;
    // __get_cpuid checks the highest supported leaf first; a processor that cannot
    // answer leaf 1 fails here instead of faulting.
    if (!__get_cpuid(1, &a, &b, &c, &d)) {
        cpuidWorks = 0;
        message = L"Execution impossible: CPU mismatch";
        return false;
    }
    cpuidWorks = 1;
    const unsigned needed = (1u << 24) | (1u << 25) | (1u << 26);  // FXSR, SSE, SSE2
    if ((d & needed) != needed) {
        sse2Works = 0;
        message = L"Execution impossible: CPU without SSE2 technology";
        return false;
    }
    volatile int probe = 7;
    const __m128i v = _mm_add_epi32(_mm_set1_epi32(probe), _mm_set1_epi32(1));
    sse2Works = _mm_cvtsi128_si32(v) == 8 ? 1 : 0;
    if (!sse2Works) {
        message = L"Execution impossible: CPU without SSE2 technology";
        return false;
    }
    return true;
#else
    cpuidWorks = 1;
    // No x86 processor to ask. The wasm build's vector forms need no check here either: a
    // browser without them refuses the whole module before anything runs.
    sse2Works = 0;
    return true;
#endif
}
