// xhack_backend.h — the XScreenSaver hack: the show drawn into a window someone else owns
// (the daemon's window, the settings program's preview, or the root window), with plain
// Xlib, in namespace platform::xhack.
//
// Contract with the daemon (and with anyone who starts a hack):
//  * The window is adopted, never created, mapped, raised or given a cursor; keyboard and
//    mouse belong to the daemon, so no key is ever down and no mouse event arrives.
//  * The picture follows the window's size: a resize is sent to the core as
//    msg::ClientResized and the frame buffer follows at the next frame boundary.
//  * SIGTERM, SIGINT and SIGHUP, the window's destruction, an X error on the window and a
//    lost display connection all end the run as a close from outside: the worker is parked
//    at its next wait point, the loop ends, and the program leaves with code 0.
//  * Frames go to the window with MIT-SHM when the server offers it and XPutImage
//    otherwise, in the window's own visual (24- or 32-bit TrueColor).
//  * No message boxes: their text goes to stderr, one line each. The hack owns no
//    clipboard and opens nothing through the desktop (no music player, no web browser
//    over a locked screen); a tuning's REPEAT runs the same program again in place.
// Threads: the user-interface thread (the loop) reads the window's events on a connection
// of its own; presents and repaints share a second connection under one lock.
#pragma once

#include <string>

#include "platform/common/posix/poll_loop.h"
#include "platform/platform.h"

namespace platform::xhack {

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
// Opens the display and adopts the target: the root window, or the window `id`. False with
// a one-line reason when there is no display, the id is not a window, or its visual is not
// 24- or 32-bit TrueColor.
bool openTarget(bool root, unsigned long id, std::string& error);
// A tuning's REPEAT asked for the program to run again (done by the entry point after the
// loop, in place, so the daemon's process stays the one it knows), and no end signal has
// come or is pending (common::restartAllowed). The end signals stay blocked across the
// exec: one that comes later is taken by the new run's loop.
bool restartRequested();

}  // namespace platform::xhack
