// placement.cpp — placing and drawing pictures, the drawn-area union, digit counters.
#include "image/placement.h"

#include <algorithm>

#include "frame/view.h"
#include "image/picture.h"
#include "raster/blocks.h"
#include "shell/input_state.h"

PlacementRect drawnBounds{0, 0, 0, 0};

void resetPlacementState() { drawnBounds = {0, 0, 0, 0}; }

void resetDrawnBounds() { drawnBounds = {viewWidth, viewHeight, 0, 0}; }

void widenDrawnBounds(const PlacementRect& r) {
    // An unplaced picture's (0, 0, −1, −1) covers nothing and must not pull the box to 0.
    if (r.right < r.left || r.bottom < r.top) return;
    drawnBounds.left = std::min(drawnBounds.left, r.left);
    drawnBounds.top = std::min(drawnBounds.top, r.top);
    drawnBounds.right = std::max(drawnBounds.right, r.right);
    drawnBounds.bottom = std::max(drawnBounds.bottom, r.bottom);
}

void placeRect(int x, int y, int w, int h, int flags, PlacementRect& rect) {
    const int W = viewWidth, H = viewHeight;
    switch (flags & placement::HorizontalBits) {
        case placement::FromRight: rect.left = W - x - w; break;
        case placement::CentredX: rect.left = x + W / 2 - w / 2; break;
        default: rect.left = x; break;
    }
    switch (flags & placement::VerticalBits) {
        case placement::FromBottom: rect.top = H - y - h; break;
        case placement::CentredY: rect.top = y + H / 2 - h / 2; break;
        default: rect.top = y; break;
    }
    rect.right = rect.left + w - 1;
    rect.bottom = rect.top + h - 1;
}

// --- pictures ------------------------------------------------------------------------

void Picture::place(int x, int y, int flags) {
    blendMode = flags & placement::ModeBits;
    if (blendMode == 1 && hasAlpha) blendMode = 2;
    placeRect(x, y, width, height, flags, bounds);
}

void Picture::draw() {
    widenDrawnBounds(bounds);
    if (!pixels || bounds.right < bounds.left || bounds.bottom < bounds.top) return;
    blitPixels(bounds.left, bounds.top, bounds.right, bounds.bottom, pixels, blendMode);
}

int Picture::containsMouse() const {
    const int mx = input.mouseX, my = input.mouseY;
    return viewLeft + bounds.left < mx && mx < viewLeft + bounds.right && viewTop + bounds.top < my &&
                   my < viewTop + bounds.bottom
               ? 1
               : 0;
}

// --- digit counters ------------------------------------------------------------------

DigitCounter::DigitCounter(const wchar_t* stripName) { loadStrip(stripName); }

void DigitCounter::loadStrip(const wchar_t* stripName) {
    strip = std::make_shared<Picture>(stripName, nullptr);
    cellWidth = strip->width + 2;
    frameHeight = strip->height / 11;
    width = digits * cellWidth;
    height = frameHeight;
}

void DigitCounter::setDigits(int n) {
    digits = n;
    width = n * cellWidth;
    height = frameHeight;
}

void DigitCounter::place(int x, int y, int flags) {
    blendMode = flags & placement::ModeBits;
    placeRect(x, y, width, height, flags, bounds);
}

void DigitCounter::draw(std::uint32_t value) {
    if (!strip || !strip->pixels || frameHeight <= 0) return;
    Pixel* const start = strip->pixels;
    const int stripHeight = strip->height;
    strip->height = frameHeight;
    widenDrawnBounds(bounds);

    int x = bounds.right - cellWidth + 1;
    const int y = bounds.bottom - frameHeight + 1;
    for (int i = 0; i < digits; ++i) {
        int d = static_cast<int>(value % 10);
        if (d == 0 && value == 0) d = 10;  // leading zeros are blank
        strip->pixels = start + static_cast<std::size_t>(d) * strip->width * frameHeight;
        strip->place(x, y, blendMode);  // no anchor bits: (x, y) is the top-left corner
        strip->draw();
        value /= 10;
        x -= cellWidth;
    }

    strip->pixels = start;
    strip->height = stripHeight;
}
