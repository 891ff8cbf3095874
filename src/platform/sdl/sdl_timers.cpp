// sdl_timers.cpp — window timers: an SDL timer per identifier whose ticks travel to the
// user-interface thread as events and become timer messages there.
//
// SDL calls its timer callbacks on a thread of its own, so a tick carries the timer's
// generation; a tick of a timer killed or re-armed since then is dropped on arrival. As on
// the system the show was designed on, at most one tick per timer waits in the queue.
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/messages.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_state.h"

namespace platform::sdl {

namespace {

struct WindowTimer {
    SDL_TimerID sdlTimer = 0;
    std::uint32_t generation = 0;
    bool tickQueued = false;
};

struct TimerTable {
    std::mutex mutex;                       // setTimer/killTimer come from both threads
    std::map<unsigned, WindowTimer> timers; // by identifier
    std::uint32_t nextGeneration = 1;
};
TimerTable timerTable;

constexpr unsigned minimumPeriodMs = 10;    // shorter periods are raised to this, as usual

// The callback's parameter carries the identifier and generation themselves, so nothing
// has to outlive a killed timer whose callback may still be running.
void* packTick(unsigned id, std::uint32_t generation) {
    return reinterpret_cast<void*>((static_cast<std::uintptr_t>(generation) << 32) | id);
}

Uint32 onSdlTimer(Uint32 interval, void* param) {
    const auto packed = reinterpret_cast<std::uintptr_t>(param);
    const auto id = static_cast<unsigned>(packed & 0xFFFFFFFFu);
    const auto generation = static_cast<std::uint32_t>(packed >> 32);
    bool push = false;
    {
        std::lock_guard lock(timerTable.mutex);
        auto found = timerTable.timers.find(id);
        if (found != timerTable.timers.end() && found->second.generation == generation &&
            !found->second.tickQueued) {
            found->second.tickQueued = true;
            push = true;
        }
    }
    if (push && !pushUserEvent(TimerTick, id, generation)) {
        std::lock_guard lock(timerTable.mutex);
        auto found = timerTable.timers.find(id);
        if (found != timerTable.timers.end() && found->second.generation == generation)
            found->second.tickQueued = false;
    }
    return interval;
}

void removeLocked(std::map<unsigned, WindowTimer>::iterator entry) {
    SDL_RemoveTimer(entry->second.sdlTimer);  // a tick already under way is dropped on arrival
    timerTable.timers.erase(entry);
}

}  // namespace

bool setTimer(WindowHandle window, unsigned id, unsigned periodMs) {
    if (!isOurWindow(window) || !desktopLoop.videoReady.load() || desktopLoop.loopEnded.load())
        return false;
    const Uint32 period = std::max(periodMs, minimumPeriodMs);
    std::lock_guard lock(timerTable.mutex);
    auto found = timerTable.timers.find(id);
    if (found != timerTable.timers.end()) removeLocked(found);
    const std::uint32_t generation = timerTable.nextGeneration++;
    const SDL_TimerID sdlTimer = SDL_AddTimer(period, onSdlTimer, packTick(id, generation));
    if (sdlTimer == 0) return false;
    timerTable.timers[id] = WindowTimer{sdlTimer, generation, false};
    return true;
}

bool killTimer(WindowHandle window, unsigned id) {
    if (!isOurWindow(window)) return false;
    std::lock_guard lock(timerTable.mutex);
    auto found = timerTable.timers.find(id);
    if (found == timerTable.timers.end()) return false;
    removeLocked(found);
    return true;
}

void deliverTimerTick(unsigned id, std::uint32_t generation) {
    {
        std::lock_guard lock(timerTable.mutex);
        auto found = timerTable.timers.find(id);
        if (found == timerTable.timers.end() || found->second.generation != generation) return;
        found->second.tickQueued = false;
    }
    callProcedure(msg::Timer, id, 0);
}

void killAllTimers() {
    std::lock_guard lock(timerTable.mutex);
    while (!timerTable.timers.empty()) removeLocked(timerTable.timers.begin());
}

void resetTimers() {
    killAllTimers();
    std::lock_guard lock(timerTable.mutex);
    timerTable.nextGeneration = 1;
}

}  // namespace platform::sdl
