// placement.h — where pictures stand on the view, and the digit counters.
//
// A placement turns an anchor position and one int of flags into an inclusive rectangle
// of view coordinates: the low four bits choose the blend mode a picture is drawn with,
// the next two the horizontal anchor, the two above them the vertical anchor. Every
// draw of a picture or counter widens `drawnBounds`, from which the overlays learn how
// much of the view they have covered. Process thread only.
#pragma once

#include <cstdint>
#include <memory>

struct Picture;

struct PlacementRect {
    int left, top, right, bottom;  // inclusive; right < left means empty
};

namespace placement {
constexpr int ModeBits = 0x0F;    // the BlendMode to draw with
constexpr int HorizontalBits = 0x30;
constexpr int FromRight = 0x10;   // x is the margin from the right edge
constexpr int CentredX = 0x20;    // x is an offset from the centred position
constexpr int VerticalBits = 0xC0;
constexpr int FromBottom = 0x40;  // y is the margin from the bottom edge
constexpr int CentredY = 0x80;    // y is an offset from the centred position
}  // namespace placement

// The rectangle of a w × h block placed at (x, y) on the current view.
void placeRect(int x, int y, int w, int h, int flags, PlacementRect& rect);

// Union of everything drawn since the last resetDrawnBounds.
extern PlacementRect drawnBounds;
void resetDrawnBounds();                         // the empty box (viewWidth, viewHeight, 0, 0)
void widenDrawnBounds(const PlacementRect& r);   // an empty r changes nothing
void resetPlacementState();                      // start values: drawnBounds all 0

// A number shown with the digit pictures of one strip picture: frames 0..9 are the digits,
// frame 10 is blank, each frameHeight rows, stacked from the top. Copies share the strip
// (the 7-digit counter is a copy of the 2-digit one); the strip lives as long as any
// counter holding it, so the counters may be destroyed in any order.
struct DigitCounter {
    int width = 0;        // digits × cellWidth
    int height = 0;       // frameHeight
    int cellWidth = 0;    // strip width + 2: from one digit to the next
    int frameHeight = 0;  // strip height / 11
    int blendMode = 1;    // low four bits of the last placement flags
    PlacementRect bounds{0, 0, 0, 0};
    int digits = 2;
    std::shared_ptr<Picture> strip;

    explicit DigitCounter(const wchar_t* stripName);
    DigitCounter(const DigitCounter&) = default;             // shares the strip
    DigitCounter& operator=(const DigitCounter&) = default;  // shares the strip
    ~DigitCounter() = default;

    void loadStrip(const wchar_t* stripName);  // a new strip of its own
    void setDigits(int n);
    void place(int x, int y, int flags);
    // The lowest `digits` decimal digits of value, right-aligned; leading zeros (and
    // the value 0) show as blanks.
    void draw(std::uint32_t value);
};
