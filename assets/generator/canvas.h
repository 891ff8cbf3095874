// canvas.h — the generator's drawing surface, label layout and palette BMP writer.
//
// A canvas is a fixed-size RGB picture on black. Anything drawn outside it is counted,
// never clipped silently: a label whose text does not fit its stored size is an error the
// generator reports, so every picture keeps exactly the size the program expects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Colour = std::uint32_t;  // 0xRRGGBB

// Shades shared by all labels: grey text and key caps on black.
namespace shade {
constexpr Colour black = 0x000000;
constexpr Colour text = 0xA8A8A8;     // what a key does
constexpr Colour heading = 0xE4E4E4;  // the panel heading and messages that matter
constexpr Colour capEdge = 0x7C7C7C;  // outline of a key cap
constexpr Colour capFill = 0x1C1C1C;  // inside of a key cap
constexpr Colour capText = 0xECECEC;  // the key's name
constexpr Colour rule = 0x484848;     // separator lines
}  // namespace shade

struct Canvas {
    int width, height;
    std::vector<Colour> pixels;  // rows top to bottom
    int outside = 0;             // writes that fell outside the canvas

    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, shade::black) {}
    void set(int x, int y, Colour c);
    Colour get(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    void fill(int x0, int y0, int x1, int y1, Colour c);  // inclusive corners
};

// Text in the pixel font; `top` is the row of the capitals' top. Returns the width drawn.
int textWidth(const std::string& s, int scale = 1);
int drawText(Canvas& c, int x, int top, const std::string& s, Colour colour, int scale = 1);

// A key cap: a rounded outlined box, 13 rows high from `top`, around the key's name.
int keyCapWidth(const std::string& name);
int drawKeyCap(Canvas& c, int x, int top, const std::string& name);

// One label line: plain text with key caps written in brackets, "[Esc] exit". Two caps
// in a row stand 2 pixels apart; spaces in the text give the other gaps. Text sits on
// the caps' text rows. Returns the width of the line.
int lineWidth(const std::string& markup);
int drawLine(Canvas& c, int x, int top, const std::string& markup, Colour textColour = shade::text);

// Writes a 4-bit (up to 16 colours) or 8-bit palette BMP, bottom-up. Fails on more than
// 256 colours.
bool writePaletteBmp(const Canvas& c, const std::string& path, std::string& error);
