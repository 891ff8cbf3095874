// web_timers.cpp — window timers as the page's intervals; each tick becomes a timer message.
//
// A tick carries its timer's generation, so a tick of a timer killed or re-armed since it
// was scheduled is dropped. The page's intervals never queue up more than one tick.
#include <emscripten/eventloop.h>

#include <algorithm>
#include <cstdint>
#include <map>

#include "platform/messages.h"
#include "platform/web/web_backend.h"
#include "platform/web/web_state.h"

namespace platform::web {

namespace {

struct WindowTimer {
    long interval = 0;              // the page's interval handle
    std::uint32_t generation = 0;
};

struct TimerTable {
    std::map<unsigned, WindowTimer> timers;  // by identifier
    std::uint32_t nextGeneration = 1;
};
TimerTable timerTable;

constexpr unsigned minimumPeriodMs = 10;  // shorter periods are raised to this, as usual

void* packTick(unsigned id, std::uint32_t generation) {
    // A wasm pointer is 32 bits: 16 for the identifier (1347..1602 and the like), 16 for the generation.
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>((generation & 0xFFFFu) << 16 | (id & 0xFFFFu)));
}

void onTick(void* packed) {
    const auto word = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(packed));
    const unsigned id = word & 0xFFFFu;
    const auto found = timerTable.timers.find(id);
    if (found == timerTable.timers.end() || (found->second.generation & 0xFFFFu) != word >> 16) return;
    callProcedure(msg::Timer, id, 0);
}

}  // namespace

bool setTimer(WindowHandle window, unsigned id, unsigned periodMs) {
    if (!isOurWindow(window) || id > 0xFFFF) return false;
    killTimer(window, id);
    const std::uint32_t generation = timerTable.nextGeneration++;
    const long interval = emscripten_set_interval(onTick, std::max(periodMs, minimumPeriodMs), packTick(id, generation));
    timerTable.timers[id] = WindowTimer{interval, generation};
    return true;
}

bool killTimer(WindowHandle, unsigned id) {
    const auto found = timerTable.timers.find(id);
    if (found == timerTable.timers.end()) return false;
    emscripten_clear_interval(found->second.interval);
    timerTable.timers.erase(found);
    return true;
}

void killAllTimers() {
    for (const auto& [id, timer] : timerTable.timers) emscripten_clear_interval(timer.interval);
    timerTable.timers.clear();
}

}  // namespace platform::web
