// window.h — the window procedure of the program's one window, and its event hooks.
//
// Every message first stores its parameters in lastWParam/lastLParam, then is handled by
// run mode. Key and mouse messages feed the input state first and fire hooks second.
// Hooks are optional callbacks without arguments; an empty hook is skipped.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/platform.h"

using EventHook = void (*)();

// A hook one thread installs while the other may fire it: one word, written whole.
struct SharedHook {
    std::atomic<EventHook> hook{nullptr};
    SharedHook() = default;
    SharedHook(const SharedHook& other) : hook(other.hook.load()) {}
    SharedHook& operator=(const SharedHook& other) {
        hook.store(other.hook.load());
        return *this;
    }
    SharedHook& operator=(EventHook h) {
        hook.store(h);
        return *this;
    }
    operator EventHook() const { return hook.load(); }
};

struct EventHooks {
    EventHook onCreate = nullptr;
    EventHook onLeftButtonUp = nullptr;
    SharedHook onCopy;  // installed by the worker's set-up, fired by the window's thread
    EventHook onSettingsPaint = nullptr;
};

extern EventHooks eventHooks;
extern std::atomic<std::uintptr_t> lastWParam;
extern std::atomic<std::intptr_t> lastLParam;
extern std::atomic<int> cursorShown;

void resetWindowState();
std::intptr_t windowProcedure(platform::WindowHandle window, unsigned message,
                              platform::WParam w, platform::LParam l);
void cursorTimerCallback();

// The message box a display change shows before it ends the run.
extern const wchar_t* const displayChangeMessage;
