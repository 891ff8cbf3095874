// run_flags.h — the two words of the show's run that the modules below the show set: the
// controls end the run, a tuning's playback hides or shows its frames. The show's loop
// (show/process_main.h) reads them, and its resetProcessState gives them their start values.
#pragma once

extern int keepRunning;     // the run goes on while this holds 347
extern int hiddenPlayback;  // a playing macro computes frames without drawing them
