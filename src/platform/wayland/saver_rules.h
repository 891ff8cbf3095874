// saver_rules.h — the Wayland saver's decisions that need no compositor: which output runs
// the show, when the pointer has moved far enough to end the run, and which part of a
// present buffer must be brought up to date. Plain values in, plain values out.
#pragma once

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
