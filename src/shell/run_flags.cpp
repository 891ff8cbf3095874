// run_flags.cpp — the run's words, at their start values.
#include "shell/run_flags.h"

int keepRunning = 347;
int hiddenPlayback = 1;
