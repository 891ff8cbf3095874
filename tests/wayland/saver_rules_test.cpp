// The Wayland saver's rules: which output runs the show, when the pointer's motion ends
// the run, when the seat's focus says a locker holds the session, and the rectangles a
// present copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include "platform/wayland/saver_rules.h"

namespace {

using platform::wayland::FocusEvent;
using platform::wayland::lockHoldMs;
using platform::wayland::lockPairMs;
using platform::wayland::lockSettleMs;
using platform::wayland::SeatFocus;
using platform::wayland::OutputSize;
using platform::wayland::PixelRect;

TEST(WaylandSaverRules, TheShowRunsOnTheNamedOutputOrTheLargest) {
    const std::vector<OutputSize> outputs = {
        {"eDP-1", 1920, 1200}, {"DP-1", 3840, 2160}, {"DP-2", 2160, 3840}, {"HDMI-A-1", 1280, 720}};
    struct Case { const char* wanted; int chosen; };
    const Case cases[] = {
        {"", 1},           // the most pixels; DP-2 has as many, but DP-1 came first
        {"HDMI-A-1", 3},   // a name wins over size
        {"eDP-1", 0},
        {"dp-1", -1},      // names are exact
        {"DP", -1},
        {"DP-1 ", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::wayland::chooseShowOutput(outputs, c.wanted), c.chosen) << c.wanted;

    EXPECT_EQ(platform::wayland::chooseShowOutput({}, ""), -1);
    // An output that has no mode yet is still an output.
    EXPECT_EQ(platform::wayland::chooseShowOutput({{"X-1", 0, 0}}, ""), 0);
    EXPECT_EQ(platform::wayland::outputNames(outputs), "eDP-1, DP-1, DP-2, HDMI-A-1");
    EXPECT_EQ(platform::wayland::outputNames({{"", 640, 480}}), "none with a name");
}

TEST(WaylandSaverRules, OnlyAMotionBeyondTheSlackFromTheEnterEndsTheRun) {
    platform::wayland::PointerOrigin origin;
    EXPECT_FALSE(platform::wayland::pointerMovedAway(origin, 500, 500));  // no enter: no origin to move from

    platform::wayland::pointerEntered(origin, 100, 100);
    struct Case { double x, y; bool away; };
    const Case cases[] = {
        {100, 100, false}, {101, 100, false},  // one pixel
        {108, 100, false}, {100, 92, false},   // exactly the slack
        {108.5, 100, true}, {92, 100, false},
        {106, 106, true},                      // 8.49 along the diagonal
        {105, 106, false},                     // 7.81
        {0, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::wayland::pointerMovedAway(origin, c.x, c.y), c.away) << c.x << "," << c.y;

    // A new enter (another output's surface) measures from there.
    platform::wayland::pointerEntered(origin, 0, 0);
    EXPECT_FALSE(platform::wayland::pointerMovedAway(origin, 3, 4));
    EXPECT_TRUE(platform::wayland::pointerMovedAway(origin, 100, 100));
}

TEST(WaylandSaverRules, PresentRectanglesUniteAndClip) {
    const PixelRect none{};
    const PixelRect a{10, 10, 20, 20}, b{30, 5, 40, 15};
    const PixelRect both = platform::wayland::unite(a, b);
    EXPECT_EQ((std::tuple{both.left, both.top, both.right, both.bottom}), (std::tuple{10, 5, 40, 20}));
    const PixelRect withNone = platform::wayland::unite(none, a);
    EXPECT_EQ((std::tuple{withNone.left, withNone.top, withNone.right, withNone.bottom}), (std::tuple{10, 10, 20, 20}));
    // An empty rectangle away from the origin must not stretch the union to it.
    const PixelRect farEmpty{500, 500, 500, 600};
    const PixelRect kept = platform::wayland::unite(a, farEmpty);
    EXPECT_EQ((std::tuple{kept.left, kept.top, kept.right, kept.bottom}), (std::tuple{10, 10, 20, 20}));

    struct Case { int x, y, w, h; PixelRect out; };
    const Case cases[] = {
        {0, 0, 640, 480, {0, 0, 640, 480}},
        {-5, -5, 20, 20, {0, 0, 15, 15}},
        {630, 470, 100, 100, {630, 470, 640, 480}},
        {640, 0, 10, 10, {}},
        {0, 0, 0, 10, {}},
        {0, 0, -4, 10, {}},
        {2147483000, 0, 2000, 10, {}},  // no overflow past the picture
    };
    for (const Case& c : cases) {
        const PixelRect r = platform::wayland::clipRect(c.x, c.y, c.w, c.h, 640, 480);
        EXPECT_EQ(r.empty(), c.out.empty()) << c.x << "," << c.y;
        if (!c.out.empty()) {
            EXPECT_EQ((std::tuple{r.left, r.top, r.right, r.bottom}),
                      (std::tuple{c.out.left, c.out.top, c.out.right, c.out.bottom}));
        }
    }
}

}  // namespace

// The seat's focus, as swaylock's arrival (before or after the show's start), a
// notification and an output that goes each show it (seen under sway 1.7 with two
// outputs: our surfaces 1 and 2, the keyboard on 2).
TEST(WaylandSaverRules, OnlyALockersHoldOnTheSeatEndsTheShow) {
    using E = FocusEvent;
    struct Step { E event; std::uintptr_t surface; double at; };
    struct Case {
        const char* what;
        bool keyboard, pointer;
        std::vector<Step> steps;
        double now;
        bool light, locked;
    };
    const std::vector<Step> started = {{E::PointerEnter, 1, 20}, {E::KeyboardEnter, 2, 21}};
    const auto after = [&](std::vector<Step> more) {
        std::vector<Step> steps = started;
        steps.insert(steps.end(), more.begin(), more.end());
        return steps;
    };
    const Case cases[] = {
        {"a normal start: the keyboard enters", true, true, {{E::KeyboardEnter, 2, 20}}, 2000, true, false},
        {"a start with only a pointer: its enter", false, true, {{E::PointerEnter, 1, 20}}, 2000, true, false},
        {"a start under a locker: no enter comes", true, true, {}, lockHoldMs, false, true},
        {"a start under a locker, still within the hold", true, true, {}, lockHoldMs - 1, false, false},
        {"a seat without devices: nothing can tell", false, false, {}, 5000, true, false},
        {"the locker after the show: the pointer leaves, the keyboard is cleared and handed back", true, true,
         after({{E::PointerLeave, 1, 3000}, {E::KeyboardLeave, 2, 3000.2}, {E::KeyboardEnter, 2, 3000.2},
                {E::KeyboardLeave, 2, 3000.3}, {E::KeyboardEnter, 1, 3000.3}}),
         3000.3 + lockSettleMs, true, true},
        {"the same, before the pointer has stayed away long enough", true, true,
         after({{E::PointerLeave, 1, 3000}, {E::KeyboardLeave, 2, 3000.2}, {E::KeyboardEnter, 2, 3000.2}}),
         3000 + lockSettleMs, true, false},
        {"a notification under the pointer on the keyboard's output: only the pointer leaves", true, true,
         {{E::PointerEnter, 1, 20}, {E::KeyboardEnter, 1, 21}, {E::PointerLeave, 1, 3000}}, 9000, true, false},
        {"a notification on the other output: the keyboard moves from one of ours to another", true, true,
         after({{E::PointerLeave, 1, 3000}, {E::KeyboardLeave, 2, 3000.1}, {E::KeyboardEnter, 1, 3000.1}}), 9000,
         true, false},
        {"an output goes: the pointer enters ours on the other at once", true, true,
         after({{E::PointerLeave, 1, 3000}, {E::KeyboardLeave, 2, 3000}, {E::KeyboardEnter, 2, 3000},
                {E::PointerEnter, 2, 3001}}),
         9000, true, false},
        {"the keyboard handed back long after the pointer left: no pair", true, true,
         after({{E::PointerLeave, 1, 3000}, {E::KeyboardLeave, 2, 3000 + lockPairMs + 1},
                {E::KeyboardEnter, 2, 3000 + lockPairMs + 1}}),
         9000, true, false},
        {"the keyboard back on its surface only long after it left: no hand-back", true, true,
         after({{E::KeyboardLeave, 2, 2000}, {E::PointerLeave, 1, 3000}, {E::KeyboardEnter, 2, 3000}}), 9000,
         true, false},
        {"a pointer-only seat: the pointer's leave alone never ends it", false, true,
         {{E::PointerEnter, 1, 20}, {E::PointerLeave, 1, 3000}}, 9000, true, false},
    };
    for (const Case& c : cases) {
        SeatFocus focus;
        focus.keyboard = c.keyboard;
        focus.pointer = c.pointer;
        for (const Step& step : c.steps) platform::wayland::seatFocusChanged(focus, step.event, step.surface, step.at);
        EXPECT_EQ(platform::wayland::startMayLight(focus), c.light) << c.what;
        EXPECT_EQ(platform::wayland::lockHoldsSeat(focus, c.now, c.now), c.locked) << c.what;
    }
}
