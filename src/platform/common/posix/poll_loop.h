// poll_loop.h — the one message loop of the screen savers (the X11 hack, the Wayland
// saver): one window, one display connection, and one poll over the connection, a wake-up
// pipe, the end signals' signalfd and the few more sources a saver may add (the session
// bus of the lock screens, the system bus of the power state).
//
// A saver fills in a LoopConnection (how its connection is flushed, read and dispatched
// around the wait) and owns one PollLoop; the platform calls of the message loop (run,
// quit, send, the default procedure, timers) are the loop's, bound by linux_bind.cpp.
//
// A saver run by the idle watcher beats from this loop (heartbeat.h): every turn sends one
// when a second has passed, and no wait is longer than that, so the beats stop exactly
// when the loop stops turning.
//
// Every reason to end (an end signal, requestEnd from the saver: a destroyed window, the
// user's return, a lost connection) becomes one close from outside on the loop's thread.
// Waiting calls are released before it, so a procedure that stops the worker never waits
// for a worker that waits for it. Without a window there is nothing to close, and the
// loop simply ends.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "platform/common/posix/poll_loop_parts.h"
#include "platform/platform.h"

namespace platform::common {

// What a saver's display connection does around the loop's one wait. Called on the loop's
// thread only.
class LoopConnection {
public:
    virtual ~LoopConnection() = default;
    // Before the wait: sends what is queued and dispatches what was read already. Returns
    // the descriptor to wait on, -1 when the connection is gone (then finishWait is not
    // called); sets `ready` when events are waiting already, so the loop must not block.
    virtual int prepareWait(bool& ready) = 0;
    // After the wait, whenever prepareWait gave a descriptor: reads (when `readable`) and
    // dispatches. False when the connection is gone.
    virtual bool finishWait(bool readable) = 0;
    // The longest the next wait may last (ms), for a decision due then; -1: no limit.
    virtual int longestWaitMs() { return -1; }
};

// A source of events beside the connection, in the same poll (a session bus, the system
// bus). Called on the loop's thread only.
class LoopSource {
public:
    virtual ~LoopSource() = default;
    // Before the wait: the descriptor and the poll events to wait for, and the longest the
    // wait may last (ms, -1: any); -1 when there is nothing to wait on.
    virtual int prepareWait(short& events, int& longestMs) = 0;
    // After every wait it took part in: `revents` as the poll gave them (0: the time ran out).
    virtual void finishWait(short revents) = 0;
};

class PollLoop {
public:
    // On the loop's thread, before the window is made: this thread runs the loop and the
    // connection is its source of events. Opens the wake-up pipe; false with a one-line
    // reason when it cannot (without it, calls from other threads would wait for some
    // unrelated event).
    bool attach(LoopConnection& connection, std::string& error);
    // The sources beside the connection, at most maxSources; on the loop's thread. Adding
    // one that is there already, or removing one that is not, changes nothing.
    static constexpr int maxSources = 2;  // the lock screens' bus and the power bus
    bool addSource(LoopSource* source);
    void removeSource(LoopSource* source);
    // The descriptor the loop beats on (heartbeat.h); -1: none.
    void setHeartbeat(int fd) { heartbeatFd_ = fd; }

    // --- the window ----------------------------------------------------------------
    // Takes the window: `handle` with `procedure`, then msg::Create; false (and nothing
    // kept) when the procedure refuses it.
    bool adoptWindow(WindowHandle handle, WindowProcedure procedure);
    bool onUiThread() const { return std::this_thread::get_id() == uiThread_; }
    bool isOurWindow(WindowHandle window) const { return window != 0 && window == handle_.load(); }
    bool hasWindow() const { return handle_.load() != 0; }
    std::intptr_t callProcedure(unsigned message, WParam w, LParam l);  // loop's thread
    // Runs body on the loop's thread and returns its result; from another thread it waits,
    // unless the loop has ended or an outside close is under way (then: fallback).
    std::intptr_t runOnUiThread(const std::function<std::intptr_t()>& body, std::intptr_t fallback);
    int showCursor(bool show);  // the display count, as Windows keeps it

    // --- ending and restarting ---------------------------------------------------------
    void wake();        // async-signal-safe: the loop takes another turn
    void requestEnd();  // async-signal-safe: the loop closes the window at its next turn
    bool endRequested() const { return endRequested_.load(); }
    // A tuning's REPEAT: the entry point runs the program again in place after the loop,
    // so the daemon's or the idle manager's process stays the one it knows.
    bool restartProgram(const std::wstring&) {
        restart_ = true;
        return true;
    }
    // The restart was asked for and no end signal has come (see end_signals.h).
    bool restartAllowed() const;

    // --- the platform calls of the message loop -----------------------------------------
    int runMessageLoop();
    void postQuit(int code);
    std::intptr_t sendMessage(WindowHandle window, unsigned message, WParam w, LParam l);
    std::intptr_t defaultWindowProcedure(WindowHandle window, unsigned message, WParam w, LParam l);
    bool setTimer(WindowHandle window, unsigned id, unsigned periodMs);
    bool killTimer(WindowHandle window, unsigned id);

private:
    void forgetWindow();  // the window is no longer ours: timers, waiters, handle
    void dispatchOutsideClose();
    void drainWakePipe();
    void waitForEvents(int waitMs);
    int beatIfDue(int waitMs);  // sends a beat when one is due; the wait, no longer than the next

    LoopConnection* connection_ = nullptr;
    LoopSource* sources_[maxSources] = {};
    std::thread::id uiThread_{};
    WindowProcedure procedure_ = nullptr;
    std::atomic<WindowHandle> handle_{0};  // the window while it is ours, else 0
    std::atomic<bool> quitRequested_{false};
    std::atomic<int> quitCode_{0};
    std::atomic<bool> loopEnded_{false};
    std::atomic<bool> endRequested_{false};
    std::atomic<bool> restart_{false};
    std::atomic<int> cursorCount_{0};
    std::atomic<int> wakeWrite_{-1};
    int wakeRead_ = -1;
    int heartbeatFd_ = -1;
    std::chrono::steady_clock::time_point nextBeat_{};
    WindowTimers timers_;
    UiCallQueue calls_;
};

}  // namespace platform::common
