// show_reset.h — every global record of the show back to its start values.
//
// A program runs the show once; tests and tools that run it several times in one
// process call this between runs (the worker of the previous run must be gone or parked).
#pragma once

void resetShowState();
