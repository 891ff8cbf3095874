// web_power.cpp — the page's battery (platform/power_bits.h): where the browser tells it
// (navigator.getBattery), a battery that is not charging is a show on battery, followed
// through its chargingchange events. A browser that tells nothing is on mains power. The
// state outlives a run: the live show's next run (a REPEAT) starts with it. Only
// the live show watches it: the render mode runs on the headless backend and never does.
#include <emscripten/emscripten.h>

#include "platform/power_bits.h"
#include "platform/web/web_backend.h"
#include "platform/web/web_state.h"
#include "platform/messages.h"

namespace platform::web {

namespace {

EM_JS(void, glimmerset_battery_watch, (), {
    if (!navigator.getBattery || window.glimmersetBatteryWatched) return;
    window.glimmersetBatteryWatched = true;
    navigator.getBattery().then((battery) => {
        const tell = () => _glimmerset_battery_changed(battery.charging ? 0 : 1);
        battery.addEventListener('chargingchange', tell);
        tell();
    }).catch(() => {});
});

unsigned batteryBits = 0;  // the page's state as last told; kept across the live show's runs

}  // namespace

void watchBattery() { glimmerset_battery_watch(); }

void tellWindowOfBattery() {
    if (pageWindow.handle != 0) callProcedure(msg::PowerChanged, batteryBits, 0);
}

}  // namespace platform::web

extern "C" EMSCRIPTEN_KEEPALIVE void glimmerset_battery_changed(int onBattery) {
    platform::web::batteryBits = onBattery != 0 ? powerbits::OnBattery : 0u;
    platform::web::tellWindowOfBattery();
}
