// wayland_backend.h — the Wayland screen saver: the show on one output of a Wayland
// session and black on every other, through layer-shell surfaces on the overlay layer or,
// where the compositor has no layer shell (GNOME), full-screen xdg toplevels, with
// libwayland-client, in namespace platform::wayland.
//
// Contract with the idle manager that starts it (swayidle, the idle watcher, or anyone):
//  * One surface per output covering all of it: a layer surface on the overlay layer, else
//    a full-screen toplevel on that output (app id "glimmerset", the show's window
//    activated with XDG_ACTIVATION_TOKEN when given); it takes the keyboard and hides the
//    pointer. The show runs on one output (the one
//    asked for, else the one with the most pixels); the others, and any output added
//    later, are black. The show's picture has the output's own pixels (its buffer scale).
//  * The user's return ends the run as a close from outside: any key press, any button
//    or wheel, a pointer motion of more than a few pixels. Keys never steer the show.
//  * SIGTERM, SIGINT and SIGHUP, a surface the compositor closes, the show's output going
//    away and a lost connection end the run the same way: the worker is parked at its
//    next wait point, the loop ends, and the program leaves with code 0.
//  * Frames go out in wl_shm buffers, never written while the compositor holds them. The
//    core draws straight into one of them, top-down; where the compositor lets go of a
//    buffer as soon as it has taken its pixels, that buffer is shown as it is, otherwise
//    each present copies what changed into a buffer the compositor has released.
//  * No message boxes (their text goes to stderr, one line each), no clipboard, nothing
//    opened through the desktop over a saver; a tuning's REPEAT runs the program again.
// Threads: every Wayland call is made on the user-interface thread; the worker's presents
// and surfaces are run there, as calls the loop takes between events.
#pragma once

#include <string>

#include "platform/common/posix/poll_loop.h"
#include "platform/platform.h"

namespace platform::wayland {

// The message loop's calls are the savers' one loop's (loop()); time and threads, what a
// saver must not do, pictures and files are shared too (linux_bind.cpp binds them all).
#define PLATFORM_FN(result, name, parameters, arguments) result name parameters;
#define PLATFORM_LOOP_FN(result, name, parameters, arguments)
#define PLATFORM_CLOCK_FN(result, name, parameters, arguments)
#define PLATFORM_SAVER_FN(result, name, parameters, arguments)
#define PLATFORM_FILES_FN(result, name, parameters, arguments)
#include "platform/platform_functions.inc"
#undef PLATFORM_FN

common::PollLoop& loop();
// Connects, puts a surface on every output and waits for the show's output to be
// configured. `outputName` names the show's output (empty: the largest). False with a
// one-line reason: no Wayland display, neither a layer shell nor xdg-shell, no output of
// that name.
bool openSaver(const std::string& outputName, std::string& error);
// A tuning's REPEAT asked for the program to run again, and no end signal has come or is
// pending (as for the hack: the end signals stay blocked across the exec, and one that
// comes later is taken by the new run's loop).
bool restartRequested();
// Lets go of every surface and the connection, in the reverse order of their making.
void closeSaver();

}  // namespace platform::wayland
