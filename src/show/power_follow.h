// power_follow.h — the worker's side of the power plan (shell/power_plan.h): at each frame
// boundary it puts the plan for the latest report in force, and a dark plan holds it there.
#pragma once

// Worker, at the frame boundary, outside the frame's measured time: puts the plan for the
// latest report in force; a dark plan holds the worker here until it draws again or the
// run ends. False when the run is to end.
bool followPower();
