// saver_rules.cpp — the Wayland saver's pure decisions (see saver_rules.h).
#include "platform/wayland/saver_rules.h"

#include <algorithm>

namespace platform::wayland {

int chooseShowOutput(const std::vector<OutputSize>& outputs, const std::string& wanted) {
    if (!wanted.empty()) {
        for (std::size_t i = 0; i < outputs.size(); ++i)
            if (outputs[i].name == wanted) return static_cast<int>(i);
        return -1;
    }
    int best = -1;
    long long bestArea = -1;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const long long area = static_cast<long long>(outputs[i].pixelWidth) * outputs[i].pixelHeight;
        if (area > bestArea) {
            best = static_cast<int>(i);
            bestArea = area;
        }
    }
    return best;
}

std::string outputNames(const std::vector<OutputSize>& outputs) {
    std::string names;
    for (const OutputSize& output : outputs) {
        if (output.name.empty()) continue;
        if (!names.empty()) names += ", ";
        names += output.name;
    }
    return names.empty() ? "none with a name" : names;
}

void pointerEntered(PointerOrigin& origin, double x, double y) {
    origin.entered = true;
    origin.x = x;
    origin.y = y;
}

bool pointerMovedAway(const PointerOrigin& origin, double x, double y) {
    if (!origin.entered) return false;  // motion is only reported after an enter
    const double dx = x - origin.x, dy = y - origin.y;
    return dx * dx + dy * dy > pointerSlack * pointerSlack;
}

void seatFocusChanged(SeatFocus& focus, FocusEvent event, std::uintptr_t surface, double nowMs) {
    switch (event) {
        case FocusEvent::KeyboardEnter:
            focus.entered = true;
            if (surface == focus.keyboardLeft && focus.keyboardLeftAt >= 0 && nowMs - focus.keyboardLeftAt <= lockPairMs)
                focus.keyboardHandedBackAt = nowMs;
            focus.keyboardLeft = 0;
            break;
        case FocusEvent::KeyboardLeave:
            focus.keyboardLeft = surface;
            focus.keyboardLeftAt = nowMs;
            break;
        case FocusEvent::PointerEnter:
            focus.entered = true;
            focus.pointerIn = true;
            break;
        case FocusEvent::PointerLeave:
            focus.pointerIn = false;
            focus.pointerLeftAt = nowMs;
            break;
    }
}

bool startMayLight(const SeatFocus& focus) { return focus.entered || (!focus.keyboard && !focus.pointer); }

bool lockHoldsSeat(const SeatFocus& focus, double nowMs, double sinceStartMs) {
    if (!focus.entered) return !startMayLight(focus) && sinceStartMs >= lockHoldMs;
    // After the start only both tell together: the pointer's leave alone is a notification's.
    if (!focus.keyboard || !focus.pointer || focus.pointerIn) return false;
    if (focus.pointerLeftAt < 0 || focus.keyboardHandedBackAt < 0) return false;
    const double apart = focus.keyboardHandedBackAt - focus.pointerLeftAt;
    if (apart > lockPairMs || apart < -lockPairMs) return false;
    return nowMs - std::max(focus.pointerLeftAt, focus.keyboardHandedBackAt) >= lockSettleMs;
}

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return PixelRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                     std::max(a.bottom, b.bottom)};
}

PixelRect clipRect(int x, int y, int width, int height, int pictureWidth, int pictureHeight) {
    if (width <= 0 || height <= 0) return PixelRect{};
    const long long right = static_cast<long long>(x) + width, bottom = static_cast<long long>(y) + height;
    PixelRect r{std::max(x, 0), std::max(y, 0), static_cast<int>(std::min<long long>(right, pictureWidth)),
                static_cast<int>(std::min<long long>(bottom, pictureHeight))};
    return r.empty() ? PixelRect{} : r;
}

}  // namespace platform::wayland
