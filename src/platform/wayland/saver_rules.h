// saver_rules.h — the Wayland saver's decisions that need no compositor: which output runs
// the show, when the pointer has moved far enough to end the run, when the seat's focus
// says a locker took the session, and which part of a present buffer must be brought up to
// date. Plain values in, plain values out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::wayland {

// An output as the choice sees it: its name (empty when the compositor gives none) and its
// size in pixels.
struct OutputSize {
    std::string name;
    int pixelWidth = 0, pixelHeight = 0;
};

// The output the show runs on: the one named `wanted`, or, with no name wanted, the one
// with the most pixels (the first of equals, in the compositor's order). -1 when `wanted`
// names none of them or there is no output.
int chooseShowOutput(const std::vector<OutputSize>& outputs, const std::string& wanted);
// "HEADLESS-1, HEADLESS-2": the names on offer, for the message about an unknown name.
std::string outputNames(const std::vector<OutputSize>& outputs);

// The pointer's return: a motion ends the run once it is farther than this from where the
// pointer entered our surface (surface-local units, as the compositor reports them). The
// enter itself is no motion: a surface appearing under a resting pointer gets one.
constexpr double pointerSlack = 8.0;
struct PointerOrigin {
    bool entered = false;
    double x = 0, y = 0;
};
void pointerEntered(PointerOrigin& origin, double x, double y);
bool pointerMovedAway(const PointerOrigin& origin, double x, double y);

// A locker on a wlroots compositor without the session-lock protocol (swaylock on sway 1.7)
// takes all input with an input inhibitor and shows an overlay layer surface; no event
// says "locked". What the show's surfaces see instead:
//  * the locker first, the show after: neither the keyboard nor the pointer ever enters
//    ours. So the show's surfaces are mapped clear, lighting nothing, until the first
//    enter; none within lockHoldMs means the session is held by someone else.
//  * the show first, the locker after: the pointer leaves ours and does not come back,
//    and the keyboard's focus is cleared and handed back to the very surface it left
//    (sway clears every focus for the locker's inhibitor, then its layer arrangement
//    gives the keyboard back; no key reaches it any more).
// A notification (an overlay layer surface without keyboard interactivity) mapped under
// the pointer takes the pointer too, and may move the keyboard from our surface on one
// output to ours on its own; a move from one surface to another is no hand-back. An
// output that goes takes both from its surface, and the pointer enters ours on another
// output at once. Neither is a lock. Without a keyboard in the seat the pointer alone
// cannot tell a lock from a notification: the show then runs on.
constexpr double lockHoldMs = 1000;   // the longest a start waits for its first enter
constexpr double lockPairMs = 250;    // the keyboard's and the pointer's leave belong together
constexpr double lockSettleMs = 250;  // the pointer stays away this long: not moving to another output
struct SeatFocus {
    bool keyboard = false, pointer = false;  // the seat has them
    bool entered = false;                    // an enter of either has come since the start
    bool pointerIn = false;                  // the pointer is on one of ours
    double pointerLeftAt = -1;               // ms, -1: never
    std::uintptr_t keyboardLeft = 0;         // the surface the keyboard last left, 0: none
    double keyboardLeftAt = -1;
    double keyboardHandedBackAt = -1;        // it entered the surface it had just left
};
enum class FocusEvent { KeyboardEnter, KeyboardLeave, PointerEnter, PointerLeave };
// `surface` names the surface of ours the event is about (any value unique to it).
void seatFocusChanged(SeatFocus& focus, FocusEvent event, std::uintptr_t surface, double nowMs);
// The start: the surfaces may light (the first enter came, or the seat has no device that
// could show it); false while it may still come.
bool startMayLight(const SeatFocus& focus);
// Held past lockHoldMs without an enter (a start), or the leave of both after one: a
// locker holds the seat. `sinceStartMs`: the time since the surfaces were mapped.
bool lockHoldsSeat(const SeatFocus& focus, double nowMs, double sinceStartMs);

// A rectangle of picture pixels, right and bottom exclusive; empty when either side is 0.
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
};
// The smallest rectangle holding both.
PixelRect unite(const PixelRect& a, const PixelRect& b);
// (x, y, width, height) clipped to a picture of width × height.
PixelRect clipRect(int x, int y, int width, int height, int pictureWidth, int pictureHeight);

}  // namespace platform::wayland
