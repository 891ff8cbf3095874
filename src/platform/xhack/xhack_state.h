// xhack_state.h — the records the hack backend's files share: the display connections and
// the adopted window, the loop, and the frame images.
#pragma once

// platform.h before Xlib: X.h defines None, Bool and Status as macros.
#include "platform/common/posix/poll_loop.h"
#include "platform/platform.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace platform::xhack {

// How a 0xAARRGGBB pixel becomes a pixel of the window's visual.
struct PixelLayout {
    int redShift = 16, greenShift = 8, blueShift = 0;  // bit position of each 8-bit channel
    std::uint32_t opaqueBits = 0;  // bits outside the colour masks that a 32-bit visual reads as alpha
    bool swapBytes = false;        // the server's image byte order differs from ours
    bool plain = true;             // the frame buffer's own layout: copy words as they are
};

// The adopted window and the two connections. `events` is used on the user-interface
// thread only; `drawing` only under drawLock.
struct HackDisplay {
    Display* events = nullptr;
    Display* drawing = nullptr;
    Window target = 0;
    Visual* visual = nullptr;      // the window's visual, as seen on `drawing`
    int depth = 0;
    PixelLayout layout;
    bool shmOffered = false;       // the server has MIT-SHM, and it worked once
    int shmMajorOpcode = 0;
    GC gc = nullptr;               // on `drawing`
    std::mutex drawLock;
    std::atomic<int> width{0}, height{0};  // the window's size as last seen
    std::atomic<bool> lost{false};         // the window went away under us
};
extern HackDisplay hackDisplay;

// The savers' one loop, with the X events of the user-interface thread's connection.
extern common::PollLoop hackLoop;
bool attachLoop(std::string& error);  // openTarget, on the loop's thread; false with a reason
void windowLost();  // async-signal-safe: the window went away; the run ends

constexpr int minimumSide = 16;    // a smaller window still gets a picture this big (clipped)

// Frame images (xhack_image.cpp): one picture-sized image of the window's visual, shared
// memory when offered. Called under drawLock.
struct FrameImage;
FrameImage* createFrameImage(int width, int height);
void destroyFrameImage(FrameImage* image);
// Copies rows of a bottom-up 0xAARRGGBB block (stride in pixels) into the image and puts
// the rectangle (x, y, width, height) on the window.
void putFrameRect(FrameImage* image, const std::uint32_t* bottomUp, int sourceWidth, int sourceHeight,
                  int x, int y, int width, int height);
// The image's own pixels when the core can draw straight into them: a 32-bit image in the
// frame's layout with no alpha to make opaque (a 24-bit visual ignores the top byte) and no
// row padding. Top-down. Else null: the frame is drawn apart and converted at each present.
std::uint32_t* directPixels(FrameImage* image);
// Puts the rectangle of an image drawn in directly on the window.
void putImageRect(FrameImage* image, int x, int y, int width, int height);
// The same for a top-down picture placed with its corner at (x, y).
void putPicture(const std::uint32_t* topDown, int width, int height, int x, int y);

}  // namespace platform::xhack
