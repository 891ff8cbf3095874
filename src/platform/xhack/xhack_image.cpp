// xhack_image.cpp — the frame image behind one small interface: an XImage in the window's
// visual, in shared memory (MIT-SHM) when the server offers it, else a plain XImage sent
// with XPutImage. In the frame's own layout (a 24-bit visual) the core draws straight into
// the image; otherwise it draws a bottom-up 0xAARRGGBB block whose rows are flipped and
// converted into the image at each present.
// Our headers first: X.h defines None, Bool and Status as macros.
#include "platform/xhack/xhack_state.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>

#include "platform/common/decision_log.h"

namespace platform::xhack {

struct FrameImage {
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool shared = false;
};

namespace {

std::uint32_t convertPixel(std::uint32_t p, const PixelLayout& layout) {
    const std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    std::uint32_t out = r << layout.redShift | g << layout.greenShift | b << layout.blueShift | layout.opaqueBits;
    if (layout.swapBytes) out = __builtin_bswap32(out);
    return out;
}

// One row of pixels into the image's layout. The buffer's alpha byte is arithmetic
// left-over: a 32-bit visual would read it as opacity, so it is always made opaque.
void convertRow(const std::uint32_t* source, std::uint32_t* target, int count, const PixelLayout& layout) {
    if (layout.plain) {
        const std::uint32_t keep = 0x00FFFFFFu, opaque = layout.opaqueBits;
        for (int i = 0; i < count; ++i) target[i] = (source[i] & keep) | opaque;
        return;
    }
    for (int i = 0; i < count; ++i) target[i] = convertPixel(source[i], layout);
}

XImage* createSharedImage(int width, int height, XShmSegmentInfo& shm) {
    HackDisplay& d = hackDisplay;
    XImage* image = XShmCreateImage(d.drawing, d.visual, static_cast<unsigned>(d.depth), ZPixmap, nullptr, &shm,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image == nullptr) return nullptr;
    shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
    if (shm.shmid < 0) {
        XDestroyImage(image);
        return nullptr;
    }
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = False;
    if (shm.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(shm.shmid, IPC_RMID, nullptr);
        image->data = nullptr;
        XDestroyImage(image);
        return nullptr;
    }
    XShmAttach(d.drawing, &shm);
    XSync(d.drawing, False);  // an attach refused (a server on another machine) shows here
    // Marked for removal now: the segment goes when the server and we detach, even when
    // the process ends without a tear-down.
    shmctl(shm.shmid, IPC_RMID, nullptr);
    if (!d.shmOffered) {
        shmdt(shm.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        return nullptr;
    }
    return image;
}

XImage* createPlainImage(int width, int height) {
    HackDisplay& d = hackDisplay;
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    char* data = static_cast<char*>(std::malloc(bytes));
    if (data == nullptr) return nullptr;
    XImage* image = XCreateImage(d.drawing, d.visual, static_cast<unsigned>(d.depth), ZPixmap, 0, data,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
    if (image == nullptr) std::free(data);
    return image;  // XDestroyImage frees data with the image
}

void putRect(FrameImage* frame, int x, int y, int width, int height) {
    HackDisplay& d = hackDisplay;
    if (frame->shared)
        XShmPutImage(d.drawing, d.target, d.gc, frame->image, x, y, x, y, static_cast<unsigned>(width),
                     static_cast<unsigned>(height), False);
    else
        XPutImage(d.drawing, d.target, d.gc, frame->image, x, y, x, y, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    // The server has read the image when this returns: the next frame may overwrite it.
    XSync(d.drawing, False);
}

}  // namespace

FrameImage* createFrameImage(int width, int height) {
    auto* frame = new FrameImage();
    if (hackDisplay.shmOffered) {
        frame->image = createSharedImage(width, height, frame->shm);
        frame->shared = frame->image != nullptr;
    }
    if (frame->image == nullptr) frame->image = createPlainImage(width, height);
    if (frame->image == nullptr) {
        delete frame;
        return nullptr;
    }
    common::logDecision("present: " + std::to_string(width) + "x" + std::to_string(height) +
                        (frame->shared ? " image in shared memory (MIT-SHM)" : " plain image, sent whole (XPutImage)"));
    return frame;
}

void destroyFrameImage(FrameImage* frame) {
    if (frame == nullptr) return;
    if (frame->shared) {
        XShmDetach(hackDisplay.drawing, &frame->shm);
        XSync(hackDisplay.drawing, False);
        shmdt(frame->shm.shmaddr);
        frame->image->data = nullptr;
    }
    XDestroyImage(frame->image);
    delete frame;
}

void putFrameRect(FrameImage* frame, const std::uint32_t* bottomUp, int sourceWidth, int sourceHeight, int x,
                  int y, int width, int height) {
    if (frame == nullptr || hackDisplay.lost.load()) return;
    const int right = std::min({x + width, sourceWidth, frame->image->width});
    const int bottom = std::min({y + height, sourceHeight, frame->image->height});
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (x >= right || y >= bottom) return;
    const PixelLayout& layout = hackDisplay.layout;
    for (int row = y; row < bottom; ++row) {
        const std::uint32_t* source = bottomUp + static_cast<std::size_t>(sourceHeight - 1 - row) * sourceWidth + x;
        auto* target = reinterpret_cast<std::uint32_t*>(frame->image->data +
                                                        static_cast<std::size_t>(row) * frame->image->bytes_per_line) + x;
        convertRow(source, target, right - x, layout);
    }
    putRect(frame, x, y, right - x, bottom - y);
}

std::uint32_t* directPixels(FrameImage* frame) {
    if (frame == nullptr || frame->image == nullptr) return nullptr;
    const XImage* image = frame->image;
    const PixelLayout& layout = hackDisplay.layout;
    if (!layout.plain || layout.opaqueBits != 0 || image->bits_per_pixel != 32 ||
        image->bytes_per_line != image->width * 4)
        return nullptr;
    return reinterpret_cast<std::uint32_t*>(image->data);
}

void putImageRect(FrameImage* frame, int x, int y, int width, int height) {
    if (frame == nullptr || hackDisplay.lost.load()) return;
    const int right = std::min(x + width, frame->image->width), bottom = std::min(y + height, frame->image->height);
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (x >= right || y >= bottom) return;
    putRect(frame, x, y, right - x, bottom - y);
}

void putPicture(const std::uint32_t* topDown, int width, int height, int x, int y) {
    if (hackDisplay.lost.load() || width <= 0 || height <= 0) return;
    XImage* image = createPlainImage(width, height);
    if (image == nullptr) return;
    for (int row = 0; row < height; ++row)
        convertRow(topDown + static_cast<std::size_t>(row) * width,
                   reinterpret_cast<std::uint32_t*>(image->data + static_cast<std::size_t>(row) * image->bytes_per_line),
                   width, hackDisplay.layout);
    XPutImage(hackDisplay.drawing, hackDisplay.target, hackDisplay.gc, image, 0, 0, x, y,
              static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(hackDisplay.drawing, False);
    XDestroyImage(image);
}

}  // namespace platform::xhack
