// processor_check.h — refusing processors the raster cannot run on.
#pragma once

#include <string>

extern int cpuidWorks;
extern int sse2Works;

// Queries the processor. On success returns true; otherwise `message` holds the text to
// show ("Execution impossible: CPU mismatch" or "... CPU without SSE2 technology").
// Builds for processors other than x86 use no SSE2 and always pass.
bool checkProcessor(std::wstring& message);
