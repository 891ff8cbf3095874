// canvas.cpp — pixels, the pixel font, key caps and the BMP writer of the generator.
#include "canvas.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "pixel_font.h"

// The shape and text routines here put their pixels down through this method, so the bounds test
// and the count live in one place. A write replaces the old colour; nothing is blended.
void Canvas::set(int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        ++outside;
        return;
    }
    // The row is widened before the multiplication, so the index is computed in size_t and not in
    // int.
    pixels[static_cast<std::size_t>(y) * width + x] = c;
}

// Both corners are drawn, so equal corners give one pixel, and a second corner left of or above
// the first gives none. Each pixel beyond the canvas adds one to the count in set().
void Canvas::fill(int x0, int y0, int x1, int y1, Colour c) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) set(x, y, c);
}

namespace {
// Ends the whole program with status 1 when the font lacks the character, so callers get a valid
// reference and need no check of their own.
const font::Glyph& glyphOf(char ch) {
    const font::Glyph* g = font::find(ch);
    if (!g) {
        std::fprintf(stderr, "generator: no glyph for '%c'\n", ch);
        std::exit(1);
    }
    return *g;
}
}  // namespace

int textWidth(const std::string& s, int scale) {
    int w = 0;
    // The one-pixel gap is added between glyphs but not after the last. Glyphs 3 and 5 wide at
    // scale 2 give (3 + 1) * 2 + 5 * 2 = 18. This must stay equal to what drawText() returns,
    // because layout() measures with one and draws with the other.
    for (std::size_t i = 0; i < s.size(); ++i) w += (glyphOf(s[i]).width() + (i + 1 < s.size() ? 1 : 0)) * scale;
    return w;
}

int drawText(Canvas& c, int x, int top, const std::string& s, Colour colour, int scale) {
    const int start = x;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const font::Glyph& g = glyphOf(s[i]);
        for (int r = 0; r < font::glyphRows; ++r)
            for (int col = 0; col < g.width(); ++col)
                if (g.rows[r][col] == '#')
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx) c.set(x + col * scale + dx, top + r * scale + dy, colour);
        // Steps past the glyph and its gap, after the last glyph too; the return takes that final
        // gap off again. With glyphs 3 and 5 wide at scale 2, x moves by 20 and the result is 18.
        // The empty string is handled apart, as it would otherwise give -scale.
        x += (g.width() + 1) * scale;
    }
    return s.empty() ? 0 : x - start - scale;
}

// Two pixels of room between the outline and the name on every side.
int keyCapWidth(const std::string& name) { return textWidth(name) + 6; }

// For a name 10 wide the cap is 16 wide: outline in columns 0 and 15, name in columns 3 to 12, two
// free columns on either side.
int drawKeyCap(Canvas& c, int x, int top, const std::string& name) {
    const int w = keyCapWidth(name), right = x + w - 1, bottom = top + 12;
    c.fill(x + 1, top + 1, right - 1, bottom - 1, shade::capFill);
    // The edge loops leave out the four corner pixels, which keep what the canvas held before;
    // this makes the box look rounded.
    for (int i = x + 1; i < right; ++i) {
        c.set(i, top, shade::capEdge);
        c.set(i, bottom, shade::capEdge);
    }
    for (int j = top + 1; j < bottom; ++j) {
        c.set(x, j, shade::capEdge);
        c.set(right, j, shade::capEdge);
    }
    drawText(c, x + 3, top + 3, name, shade::capText);
    return w;
}

namespace {
// One piece of a label line: a key's name without its brackets, or a run of plain text with its
// spaces.
struct Segment {
    bool key;
    std::string s;
};

// Splits a line into pieces in reading order: "[Esc] exit" becomes the key "Esc" and the text "
// exit".
std::vector<Segment> parse(const std::string& markup) {
    std::vector<Segment> out;
    std::string cur;
    for (std::size_t i = 0; i < markup.size(); ++i) {
        if (markup[i] == '[') {
            const std::size_t end = markup.find(']', i + 2);  // "[]]" would name the ] key
            // Text gathered so far goes out before the key to keep the order. Empty runs are
            // dropped, so neighbouring caps become neighbouring segments, which layout() relies on
            // for its 2-pixel gap.
            if (!cur.empty()) out.push_back({false, cur});
            cur.clear();
            out.push_back({true, markup.substr(i + 1, end - i - 1)});
            // Stops on the closing bracket; the loop's own increment then steps past it.
            i = end;
        } else {
            cur += markup[i];
        }
    }
    if (!cur.empty()) out.push_back({false, cur});
    return out;
}

// Measures when c is null and draws otherwise. Sharing one walk over the segments keeps
// lineWidth() and drawLine() in agreement about gaps and widths.
int layout(Canvas* c, int x, int top, const std::string& markup, Colour textColour) {
    const int start = x;
    bool previousKey = false;
    for (const Segment& seg : parse(markup)) {
        if (seg.key) {
            if (previousKey) x += 2;
            x += c ? drawKeyCap(*c, x, top, seg.s) : keyCapWidth(seg.s);
        } else {
            // Three rows down is also where drawKeyCap() puts its name, so text and key names
            // share their rows.
            x += c ? drawText(*c, x, top + 3, seg.s, textColour) : textWidth(seg.s);
        }
        previousKey = seg.key;
    }
    return x - start;
}
}  // namespace

int lineWidth(const std::string& markup) { return layout(nullptr, 0, 0, markup, 0); }
int drawLine(Canvas& c, int x, int top, const std::string& markup, Colour textColour) {
    return layout(&c, x, top, markup, textColour);
}

namespace {
// Low byte first, as BMP needs: 0x1234 is stored as 34 12. Bits above the sixteenth are dropped.
void put16(std::vector<std::uint8_t>& b, unsigned v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
}  // namespace

bool writePaletteBmp(const Canvas& c, const std::string& path, std::string& error) {
    // Palette in order of first appearance, black always first.
    std::vector<Colour> palette{shade::black};
    std::map<Colour, int> index{{shade::black, 0}};
    // The size is read before the push, so a new colour is mapped to the very slot it is about to
    // take. A colour already known fails to insert and leaves the palette alone.
    for (Colour p : c.pixels)
        if (index.emplace(p, static_cast<int>(palette.size())).second) palette.push_back(p);
    if (palette.size() > 256) {
        error = "more than 256 colours";
        return false;
    }
    const int bits = palette.size() <= 16 ? 4 : 8;
    // BMP rows are padded to whole groups of 4 bytes: 51 pixels at 4 bits are 204 bits, which
    // round up to 7 * 32 bits, or 28 bytes.
    const std::uint32_t rowBytes = ((static_cast<std::uint32_t>(c.width) * bits + 31) / 32) * 4;
    const std::uint32_t paletteBytes = static_cast<std::uint32_t>(palette.size()) * 4;
    const std::uint32_t offset = 14 + 40 + paletteBytes;
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(c.height);

    std::vector<std::uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    put32(b, offset + imageBytes);
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);                       // BITMAPINFOHEADER
    put32(b, static_cast<std::uint32_t>(c.width));
    put32(b, static_cast<std::uint32_t>(c.height));  // positive: bottom-up
    put16(b, 1);
    put16(b, static_cast<unsigned>(bits));
    put32(b, 0);                        // BI_RGB
    put32(b, imageBytes);
    put32(b, 2835);                     // 72 dpi
    put32(b, 2835);
    // The exact count is stored because the palette may be shorter than the bit depth allows, and
    // the pixel offset above is based on this shorter table.
    put32(b, static_cast<std::uint32_t>(palette.size()));
    put32(b, 0);
    for (Colour p : palette) {
        // Palette entries are stored blue, green, red and a zero byte.
        b.push_back(p & 0xFF);
        b.push_back((p >> 8) & 0xFF);
        b.push_back((p >> 16) & 0xFF);
        b.push_back(0);
    }
    for (int y = c.height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(rowBytes, 0);
        for (int x = 0; x < c.width; ++x) {
            const int i = index[c.get(x, y)];
            // At 4 bits the left pixel of a pair takes the high half of the byte: indices 3 and 5
            // give 0x35. The halves are combined with OR, so the row must start zeroed.
            if (bits == 8) row[x] = static_cast<std::uint8_t>(i);
            else row[x / 2] |= static_cast<std::uint8_t>(x % 2 ? i : i << 4);
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // The close comes first in the test, so it runs even after a short write, and a failure to
    // flush buffered data also gives false.
    return std::fclose(f) == 0 && ok;
}
