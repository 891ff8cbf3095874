// generate_pictures.cpp — draws the 43 pictures of Glimmerset and writes them as palette
// BMP files: assets/pictures/NAME.bmp (names in lower case).
//
//   glimmerset_picture_generator OUTPUT_FOLDER
//
// Labels are grey text and key caps on black, 13 rows high, at exactly the sizes the
// program expects (it places them by size). Most are drawn in the additive mode, where
// black leaves the picture underneath unchanged. The output is committed; run the
// generator again (CMake target `regenerate_pictures`) after changing a label.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "canvas.h"

namespace {

struct PictureSpec {
    std::string name;  // file name without ".bmp"
    int width, height; // 0 × 13: as wide as the label's line needs
    std::function<void(Canvas&)> draw;
};

// --- labels ------------------------------------------------------------------------------

PictureSpec label(const std::string& name, int width, const std::string& markup) {
    return {name, width, 13, [markup](Canvas& c) { drawLine(c, 0, 0, markup); }};
}

void drawHeading(Canvas& c) {
    const int w = drawText(c, 0, 3, "Controls description", shade::heading);
    for (int x = w + 6; x < c.width; ++x) c.set(x, 6, shade::rule);
}

// A one-pixel line that fades in and out at its ends.
void drawDelimiter(Canvas& c) {
    for (int x = 0; x < c.width; ++x) {
        const int edge = std::min(x, c.width - 1 - x);
        const int level = std::min(edge / 4, 6);  // seven steps up to the full shade
        const int v = 0x18 + level * (0x48 - 0x18) / 6;
        c.set(x, 0, static_cast<Colour>(v * 0x010101));
    }
}

void drawKaleidoscope(Canvas& c) {
    drawLine(c, 0, 0, "[K] kaleidoscope  [M] multiscope");
    drawLine(c, 0, 15, "[L][;] view  [,][.] depth");
}

// "fps set" before the first number (columns 45..58), "real" before the second, which
// stands just right of the picture (columns 94..107).
void drawControlFps(Canvas& c) {
    drawText(c, 4, 3, "fps set", shade::text);
    const std::string real = "real";
    drawText(c, 88 - textWidth(real), 3, real, shade::text);
}

// Ten digits and a blank, seven rows each, stacked from the top.
void drawDigitStrip(Canvas& c) {
    for (int d = 0; d <= 9; ++d) drawText(c, 0, d * 7, std::string(1, static_cast<char>('0' + d)), shade::text);
}

void drawCpu(Canvas& c, int filled) {
    drawText(c, 0, 3, "CPU", shade::text);
    const int left = 21, right = 48;
    for (int x = left; x <= right; ++x) {
        c.set(x, 3, shade::capEdge);
        c.set(x, 9, shade::capEdge);
    }
    for (int y = 4; y <= 8; ++y) {
        c.set(left, y, shade::capEdge);
        c.set(right, y, shade::capEdge);
    }
    c.fill(left + 2, 5, left + 2 + filled - 1, 7, 0xC8C8C8);
}

// --- close box and centre marker ---------------------------------------------------------

// A square with rounded corners (x 2..32, y 1..30) holding a cross; `mask` draws the
// opacity instead: white inside, black outside, grey on the rounded corners.
void drawCloseBox(Canvas& c, bool mask) {
    const int left = 2, top = 1, right = 32, bottom = 30, cx = 17, cy = 15;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const bool cornerX = x == left || x == right, cornerY = y == top || y == bottom;
            const bool edge = cornerX || cornerY;
            if (mask) {
                c.set(x, y, cornerX && cornerY ? 0x606060 : 0xFFFFFF);
                continue;
            }
            const int dx = x - cx, dy = y - cy;
            const bool cross = std::abs(dx) <= 7 && std::abs(dy) <= 7 &&
                               (std::abs(dx - dy) <= 1 || std::abs(dx + dy) <= 1);
            c.set(x, y, edge ? shade::capEdge : cross ? 0xE0E0E0 : 0x202020);
        }
}

// The inner marker: a plus with an open centre, added to the picture.
void drawCross(Canvas& c) {
    const int m = c.width / 2;
    for (int i = 0; i < c.width; ++i) {
        if (std::abs(i - m) < 3) continue;
        const Colour v = std::abs(i - m) > 6 ? 0x888888 : 0xD0D0D0;
        c.set(i, m, v);
        c.set(m, i, v);
    }
}

// The outer marker, multiplied into the picture: white keeps it, the dark plus (three
// pixels wide, one pixel beyond the inner one all round) is a shadow under the cross.
void drawCrossFade(Canvas& c) {
    c.fill(0, 0, c.width - 1, c.height - 1, 0xFFFFFF);
    const int m = c.width / 2;
    for (int i = 0; i < c.width; ++i) {
        if (std::abs(i - m) < 2) continue;
        for (int t = -1; t <= 1; ++t) {
            c.set(i, m + t, 0x383838);
            c.set(m + t, i, 0x383838);
        }
    }
}

// --- logo and the two window pictures ----------------------------------------------------

// Letters in white (the program tints the logo), with a faint glow one pixel around them.
void drawLogoText(Canvas& c, int x, int top, int scale, Colour ink, Colour glow) {
    Canvas letters(c.width, c.height);
    drawText(letters, x, top, "Glimmerset", ink, scale);
    c.outside += letters.outside;
    for (int y = 0; y < c.height; ++y)
        for (int xx = 0; xx < c.width; ++xx) {
            if (letters.get(xx, y) != shade::black) {
                c.set(xx, y, ink);
                continue;
            }
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int nx = xx + dx, ny = y + dy;
                    near = nx >= 0 && ny >= 0 && nx < c.width && ny < c.height && letters.get(nx, ny) != shade::black;
                }
            if (near) c.set(xx, y, glow);
        }
}

void drawLogo(Canvas& c) {
    const int w = textWidth("Glimmerset", 2);
    drawLogoText(c, (c.width - w) / 2, (c.height - 14) / 2, 2, 0xFFFFFF, 0x404040);
}

// A still of the particle cloud: points on a tilted, twisted ring, added up as soft dots
// and mapped through a blue-to-white ramp of 48 shades (so the picture keeps a palette).
void drawCloud(Canvas& c, int count, float size) {
    std::uint32_t seed = 20240531;
    auto unit = [&seed]() {
        seed = seed * 214013u + 2531011u;
        return static_cast<float>((seed >> 16) & 0x7FFF) / 32767.0f;
    };
    std::vector<float> light(static_cast<std::size_t>(c.width) * c.height, 0.0f);
    const float tilt = 1.05f, turn = 0.35f, twoPi = 6.2831853f;
    for (int i = 0; i < count; ++i) {
        const float t = unit() * twoPi, u = unit() * twoPi;
        const float r = 0.30f + 0.12f * std::sin(3.0f * t) + 0.05f * unit();
        float x = (1.0f + r * std::cos(u)) * std::cos(t);
        float y = (1.0f + r * std::cos(u)) * std::sin(t);
        float z = r * std::sin(u) + 0.25f * std::sin(2.0f * t);
        const float y1 = y * std::cos(tilt) - z * std::sin(tilt), z1 = y * std::sin(tilt) + z * std::cos(tilt);
        const float x2 = x * std::cos(turn) - y1 * std::sin(turn), y2 = x * std::sin(turn) + y1 * std::cos(turn);
        const float depth = 3.4f + z1;
        const float sx = c.width / 2.0f + x2 / depth * size, sy = c.height / 2.0f + y2 / depth * size;
        const float weight = 0.35f / depth * 3.4f;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = static_cast<int>(sx) + dx, py = static_cast<int>(sy) + dy;
                if (px < 0 || py < 0 || px >= c.width || py >= c.height) continue;
                const float fall = (dx == 0 && dy == 0) ? 1.0f : (dx == 0 || dy == 0) ? 0.35f : 0.15f;
                light[static_cast<std::size_t>(py) * c.width + px] += weight * fall;
            }
    }
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const float v = 1.0f - std::exp(-light[static_cast<std::size_t>(y) * c.width + x] * 0.9f);
            const int level = static_cast<int>(v * 47.0f + 0.5f);
            if (level == 0) continue;
            const float f = level / 47.0f;
            // black → deep blue → sky blue → white
            const float r = f < 0.6f ? 40.0f * f / 0.6f : 40.0f + 215.0f * (f - 0.6f) / 0.4f;
            const float g = f < 0.6f ? 150.0f * f / 0.6f : 150.0f + 105.0f * (f - 0.6f) / 0.4f;
            const float b = f < 0.4f ? 255.0f * f / 0.4f : 255.0f;
            c.set(x, y, (static_cast<Colour>(r) << 16) | (static_cast<Colour>(g) << 8) | static_cast<Colour>(b));
        }
}

void drawCentred(Canvas& c, int top, const std::string& markup, Colour colour) {
    drawLine(c, (c.width - lineWidth(markup)) / 2, top, markup, colour);
}

void drawParametersWindow(Canvas& c) {
    drawCloud(c, 9000, 210.0f);
    const int w = textWidth("Glimmerset", 2);
    drawLogoText(c, (c.width - w) / 2, 8, 2, 0xF0F0F0, 0x101010);
    c.fill(0, 150, c.width - 1, c.height - 1, shade::black);
    drawCentred(c, 154, "A particle screen saver.", shade::heading);
    drawCentred(c, 168, "No settings to make here: steer", shade::text);
    drawCentred(c, 182, "the show live, [F1] names the keys.", shade::text);
    drawCentred(c, 200, "Click to visit the web site.", shade::heading);
}

void drawPreview(Canvas& c) {
    drawCloud(c, 6000, 150.0f);
    drawCentred(c, 97, "Glimmerset", shade::heading);
}

std::vector<PictureSpec> allPictures() {
    using S = PictureSpec;
    return {
        // The main and tuning panels.
        S{"c_panel", 248, 13, drawHeading},
        label("c_exit", 51, "[Esc] exit"),
        label("c_help", 245, "[F1] help, show this description"),
        label("c_inform", 160, "[F2] inform about all events"),
        label("c_pause", 168, "[Space] pause, any key to play"),
        S{"c_delimiter", 247, 1, drawDelimiter},
        label("c_fly", 124, "[W][S] fly  [Q] reset"),
        label("c_rotate", 140, "[A][D] rotation  [X] free"),
        label("c_zoom", 217, "[PgDn][PgUp] zoom  [Del] reset"),
        label("c_color", 199, "['][Enter] color  [-][+] intensity"),
        label("c_alt_ext_color", 195, "[\\] alternative color  [/] extra"),
        label("c_bold", 73, "[V][B] bold"),
        label("c_ghost", 179, "[F][G] ghost  [H][J] interval"),
        S{"c_kaleidoscope", 237, 28, drawKaleidoscope},
        label("c_image_size", 243, "[F5][F6][F7][F8] image size  [F9] full/square"),
        label("c_r_quality", 180, "[5][6] render quality low, auto, high"),
        label("c_r_speed", 199, "[7][8] render speed  [9][0] frames/s"),
        label("c_tuning_break", 236, "[Break] tuning break, give me all controls"),
        // Labels of commands that are not on the panel (they flash the whole panel).
        label("c_c_speed", 0, "[1][2] controls speed  [3][4] hardness"),
        label("c_spread", 0, "arrows: move the center  [Ins] reset"),
        label("c_sshot", 0, "[PrtSc] screen shot"),
        label("c_tuning_ex", 0, "[Break] exit tuning"),
        label("c_tuning_h", 0, "[Home] hide tuning  [End] show tuning"),
        label("c_tuning_r", 0, "[Backspace] repeat tuning"),
        // Messages and indicators.
        label("tuning_stop", 305, "Tuning stopped: all controls available now.  [F1] for help"),
        label("hide_tuning_now", 338, "[Home] was pressed: hide tuning now.  For end press [End]"),
        label("hide_tuning_wait", 263, "Please wait ... hide tuning now ... wait please"),
        label("tuning_found", 0, "Tuning found: playing it now"),
        label("loadglimmerset", 0, "Loading Glimmerset ..."),
        label("start_f1", 152, "Controls: [F1] help  [Esc] exit"),
        S{"control_fps", 90, 13, drawControlFps},
        S{"rnums", 5, 77, drawDigitStrip},
        S{"cpu_lock", 49, 13, [](Canvas& c) { drawCpu(c, 24); }},
        S{"cpu_free", 49, 13, [](Canvas& c) { drawCpu(c, 9); }},
        label("switch_hi", 126, "switch to high resolution"),
        label("switch_low", 136, "switch to low resolution"),
        // Close box, centre marker, logo and the window pictures.
        S{"c_close", 35, 32, [](Canvas& c) { drawCloseBox(c, false); }},
        S{"c_close_mask", 35, 32, [](Canvas& c) { drawCloseBox(c, true); }},
        S{"c_cross", 17, 17, drawCross},
        S{"c_cross_fade", 19, 19, drawCrossFade},
        S{"Glimmerset", 117, 24, drawLogo},
        S{"ParametersWindow", 232, 217, drawParametersWindow},
        S{"PreviewGlimmerset", 152, 112, drawPreview},
    };
}

std::string lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    int failures = 0, written = 0;
    for (PictureSpec& spec : allPictures()) {
        if (spec.width == 0) {  // a label sized to its text
            Canvas probe(4096, 13);
            spec.draw(probe);
            int right = 0;
            for (int y = 0; y < probe.height; ++y)
                for (int x = 0; x < probe.width; ++x)
                    if (probe.get(x, y) != shade::black) right = std::max(right, x);
            spec.width = right + 2;
        }
        Canvas c(spec.width, spec.height);
        spec.draw(c);
        std::string error;
        if (c.outside > 0) {
            std::fprintf(stderr, "%s: %d pixels do not fit %d x %d\n", spec.name.c_str(), c.outside, c.width, c.height);
            ++failures;
            continue;
        }
        const std::string path = folder + "/" + lower(spec.name) + ".bmp";
        if (!writePaletteBmp(c, path, error)) {
            std::fprintf(stderr, "%s: %s\n", spec.name.c_str(), error.c_str());
            ++failures;
            continue;
        }
        ++written;
        std::printf("%-18s %3d x %3d\n", spec.name.c_str(), c.width, c.height);
    }
    std::printf("%d pictures written to %s\n", written, folder.c_str());
    return failures ? 1 : 0;
}
