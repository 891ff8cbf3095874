// Anti-aliased discs: the pieces each radius is cut into, their coverages, clipping, and
// the rule that every pixel of a disc is written exactly once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "raster/disc.h"
#include "raster/disc_geometry.h"
#include "raster/disc_routines.h"
#include "raster/pixel_ops.h"
#include "support/frame_fixture.h"

using testing_support::TestFrame;

namespace {

// A mode group that records instead of blending: the top byte counts the writes, the low
// bits say what the last write was (0x100 | coverage for an edge, 0x200 for a span).
struct RecordingGroup {
    struct Edge {
        unsigned coverage;
        Pixel operator()(Pixel d) const { return ((d & 0xFF000000u) + 0x01000000u) | 0x100u | coverage; }
    };
    static Edge edge(Pixel, int coverage) { return {static_cast<unsigned>(coverage)}; }
    static void span(Pixel* p, Pixel, int count) {
        for (int i = 0; i < count; ++i) p[i] = ((p[i] & 0xFF000000u) + 0x01000000u) | 0x200u;
    }
};
constexpr BlendMode recordingMode = 1000;
constexpr int untouched = -1, solid = 256;

int writesOf(Pixel p) { return static_cast<int>(p >> 24); }
int markOf(Pixel p) {  // untouched, solid, or the edge coverage
    if (p == 0) return untouched;
    return (p & 0x200u) ? solid : static_cast<int>(p & 0xFFu);
}

void installRecorder() {
    using namespace disc_geometry;
    discRoutines = DiscRoutineTable{&plotPixel<RecordingGroup>,     &axesFull<RecordingGroup>,
                                    &axesClipped<RecordingGroup>,   &cornersFull<RecordingGroup>,
                                    &cornersClipped<RecordingGroup>, &smallFull<RecordingGroup>,
                                    &stepsFull<RecordingGroup>,     &stepsClipped<RecordingGroup>};
    currentDiscMode = recordingMode;  // drawDisc keeps a table whose mode is current
}

class Discs : public ::testing::Test {
protected:
    void TearDown() override { resetDiscRoutines(); }
};

// The marks of a disc drawn wholly inside a roomy view, as a square around its centre.
struct DiscMap {
    int reach;  // half size of the square
    std::vector<int> marks;
    int at(int dx, int dy) const {
        if (std::abs(dx) > reach || std::abs(dy) > reach) return untouched;
        return marks[static_cast<std::size_t>((dy + reach) * (2 * reach + 1) + dx + reach)];
    }
};

DiscMap recordWholeDisc(float r) {
    const int reach = static_cast<int>(r + 0.5f) + 1;
    const int size = 2 * reach + 5;
    TestFrame frame(size, size, 0);
    installRecorder();
    const int c = size / 2;
    drawDisc(c, c, r, 0, recordingMode);
    DiscMap map{reach, {}};
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const Pixel p = frame.at(c + dx, c + dy);
            EXPECT_LE(writesOf(p), 1) << "r " << r << " at " << dx << "," << dy;
            map.marks.push_back(markOf(p));
        }
    int elsewhere = 0;  // nothing beyond the square
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (std::abs(x - c) > reach || std::abs(y - c) > reach) elsewhere += frame.at(x, y) != 0;
    EXPECT_EQ(elsewhere, 0) << "r " << r;
    return map;
}

// Rows of "." (untouched), "S" (solid) or a coverage, centred on the disc.
DiscMap parseMap(const std::vector<std::string>& rows) {
    DiscMap map{static_cast<int>(rows.size()) / 2, {}};
    for (const std::string& row : rows) {
        std::istringstream tokens(row);
        std::string token;
        while (tokens >> token) map.marks.push_back(token == "." ? untouched : token == "S" ? solid : std::stoi(token));
    }
    EXPECT_EQ(map.marks.size(), rows.size() * rows.size());
    return map;
}

void expectSameMap(const DiscMap& actual, const DiscMap& expected, float r) {
    const int reach = std::max(actual.reach, expected.reach);
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            EXPECT_EQ(actual.at(dx, dy), expected.at(dx, dy)) << "r " << r << " at " << dx << "," << dy;
}

const std::vector<std::string> radiusFive = {
    ".   .   .   21  101 127 101 21  .   .   .  ",
    ".   .   127 S   S   S   S   S   127 .   .  ",
    ".   127 S   S   S   S   S   S   S   127 .  ",
    "21  S   S   S   S   S   S   S   S   S   21 ",
    "101 S   S   S   S   S   S   S   S   S   101",
    "127 S   S   S   S   S   S   S   S   S   127",
    "101 S   S   S   S   S   S   S   S   S   101",
    "21  S   S   S   S   S   S   S   S   S   21 ",
    ".   127 S   S   S   S   S   S   S   127 .  ",
    ".   .   127 S   S   S   S   S   127 .   .  ",
    ".   .   .   21  101 127 101 21  .   .   .  ",
};

TEST_F(Discs, SmallRadiiAreCutAsDescribed) {
    struct Case {
        float r;
        std::vector<std::string> map;
    };
    const Case cases[] = {
        {0.25f, {". . .", ". 127 .", ". . ."}},
        {0.5f, {". . .", ". 255 .", ". . ."}},
        {0.501f, {". . .", ". 255 .", ". . ."}},
        {0.502f, {". 0 .", "0 S 0", ". 0 ."}},           // the axes form, n = 1
        {0.7f, {". 51 .", "51 S 51", ". 51 ."}},         // r² = 0.49: no diagonals
        {1.0f, {"26 127 26", "127 S 127", "26 127 26"}},
        {1.5f, {". . 0 . .", ". 157 S 157 .", "0 S S S 0", ". 157 S 157 .", ". . 0 . ."}},
        {2.0f, {". 59 127 59 .", "59 S S S 59", "127 S S S 127", "59 S S S 59", ". 59 127 59 ."}},
        {5.0f, radiusFive},
    };
    for (const Case& c : cases) expectSameMap(recordWholeDisc(c.r), parseMap(c.map), c.r);
}

TEST_F(Discs, AddDiscOfRadiusFiveRaisesEachPixelOnce) {
    TestFrame frame(40, 30, 0xFF000000u);
    const Pixel colour = 0x00101010u;
    drawDisc(20, 15, 5.0f, colour, blend::Add);
    const DiscMap expected = parseMap(radiusFive);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const int mark = expected.at(x - 20, y - 15);
            const Pixel raise = mark == untouched ? 0 : mark == solid ? colour : scalePixel(colour, static_cast<unsigned>(mark));
            ASSERT_EQ(frame.at(x, y), 0xFF000000u + raise) << x << "," << y;
        }
    EXPECT_EQ(frame.at(20, 15), 0xFF101010u);
    EXPECT_EQ(frame.at(25, 15), 0xFF070707u);  // coverage 127 of 0x10
}

TEST_F(Discs, CornerCoverage) {
    const std::pair<float, int> cases[] = {{0.7f, 0}, {0.75f, 0}, {0.76f, 1}, {1.0f, 26}, {1.2f, 69}, {1.4f, 130}};
    for (const auto& [r, coverage] : cases) EXPECT_EQ(cornerCoverage(r * r), coverage) << "r " << r;
    EXPECT_EQ(cornerCoverage(0.575f), 0);
}

// The table gives the formula's coverage for every float from just below its range to
// just past it, the staircase's every step included.
TEST_F(Discs, CornerCoverageTableAgreesWithTheFormulaOnEveryFloat) {
    const auto bitsOf = [](float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return bits;
    };
    int mismatches = 0;
    for (std::uint32_t bits = bitsOf(0.5f); bits <= bitsOf(2.5f) && mismatches < 5; ++bits) {
        float r2;
        std::memcpy(&r2, &bits, sizeof r2);
        const int table = cornerCoverage(r2), formula = cornerCoverageByFormula(r2);
        if (table != formula) {
            ++mismatches;
            ADD_FAILURE() << "r2 " << r2 << ": table " << table << ", formula " << formula;
        }
    }
    EXPECT_EQ(cornerCoverage(2.25f), 167);
}

// Over a sweep of radii every pixel is written at most once, the interior is solid with no
// holes, nothing far outside is touched, and the picture has the square's eight symmetries.
TEST_F(Discs, EveryRadiusWritesEachPixelOnceWithoutHoles) {
    for (float r = 0.51f; r < 40.0f; r += 0.0371f) {
        const DiscMap map = recordWholeDisc(r);
        const int reach = map.reach;
        for (int dy = -reach; dy <= reach; ++dy) {
            int firstPainted = 99999, lastPainted = -99999, painted = 0;
            for (int dx = -reach; dx <= reach; ++dx) {
                const int mark = map.at(dx, dy);
                const double distance = std::sqrt(double(dx) * dx + double(dy) * dy);
                if (distance <= r - 1.0) {
                    ASSERT_EQ(mark, solid) << "r " << r << " at " << dx << "," << dy;
                }
                if (distance >= r + 1.0) {
                    ASSERT_EQ(mark, untouched) << "r " << r << " at " << dx << "," << dy;
                }
                ASSERT_EQ(mark, map.at(-dx, dy));
                ASSERT_EQ(mark, map.at(dx, -dy));
                ASSERT_EQ(mark, map.at(dy, dx)) << "r " << r << " at " << dx << "," << dy;
                if (mark != untouched) {
                    firstPainted = std::min(firstPainted, dx);
                    lastPainted = std::max(lastPainted, dx);
                    ++painted;
                }
            }
            if (painted) {
                ASSERT_EQ(painted, lastPainted - firstPainted + 1) << "hole in row " << dy << ", r " << r;
            }
        }
    }
}

// Discs over every edge and corner of a view that sits inside a larger buffer: the visible
// part equals the same disc drawn whole, and nothing outside the view changes.
TEST_F(Discs, ClippedDiscsMatchWholeOnesAndStayInTheView) {
    const float radii[] = {0.3f, 0.6f, 1.0f, 1.2f, 1.5f, 2.5f, 5.0f, 12.7f, 33.3f};
    for (float r : radii) {
        const DiscMap whole = recordWholeDisc(r);
        TestFrame frame(60, 50, 0);
        setView(10, 10, 49, 39, false);  // 40 × 30
        installRecorder();
        const int n = static_cast<int>(r + 0.5f);
        const int step = std::max(1, n / 4);
        for (int cy = -n - 2; cy <= viewHeight + n + 1; cy += step)
            for (int cx = -n - 2; cx <= viewWidth + n + 1; cx += step) {
                frame.fill(0);
                drawDisc(cx, cy, r, 0, recordingMode);
                for (int row = 0; row < 50; ++row)
                    for (int column = 0; column < 60; ++column) {
                        const Pixel p = frame.at(column, row);
                        if (!frame.viewContains(column, row)) {
                            ASSERT_EQ(p, 0u) << "r " << r << " centre " << cx << "," << cy;
                            continue;
                        }
                        ASSERT_LE(writesOf(p), 1);
                        const int x = column - viewLeft, y = row - viewTop;
                        ASSERT_EQ(markOf(p), whole.at(x - cx, y - cy))
                            << "r " << r << " centre " << cx << "," << cy << " pixel " << x << "," << y;
                    }
            }
        EXPECT_TRUE(frame.guardsIntact());
    }
}

TEST_F(Discs, DiscsLeftOfTheView) {
    TestFrame frame(30, 20, 0);
    installRecorder();
    drawDisc(-3, 5, 4.0f, 0, recordingMode);
    int painted[30] = {};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) painted[x] += frame.at(x, y) != 0;
    EXPECT_GT(painted[0], 0);
    EXPECT_GT(painted[1], 0);
    for (int x = 2; x < 30; ++x) EXPECT_EQ(painted[x], 0) << x;

    frame.fill(0);
    drawDisc(-5, 5, 4.0f, 0, recordingMode);  // x + n < 0
    drawDisc(-1, 10, 0.25f, 0, recordingMode);
    for (Pixel p : frame.snapshot()) ASSERT_EQ(p, 0u);
}

// The radius has no upper bound: a disc far larger than the view paints each of its pixels
// once and skips its rows outside.
TEST_F(Discs, DiscLargerThanTheViewCoversItOnce) {
    TestFrame frame(37, 29, 0);
    installRecorder();
    drawDisc(18, 14, 5000.0f, 0, recordingMode);
    for (Pixel p : frame.snapshot()) ASSERT_EQ(p, 0x01000200u);
}

// The five groups against the one-pixel reference: each pixel of the recorded map must
// get the mode's edge operation at its coverage or its span operation, on random pixels.
TEST_F(Discs, EachModeAppliesItsArithmeticToTheMap) {
    std::mt19937 random(99);
    const float radii[] = {0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.4f, 1.49f, 2.0f, 5.0f, 7.3f, 20.5f};
    for (BlendMode mode : {1, 2, 3, 4, 5, 7, 0}) {
        const BlendMode spanMode = (mode >= blend::Alpha && mode <= blend::Multiply) ? mode : blend::Normal;
        for (float r : radii) {
            const DiscMap map = recordWholeDisc(r);
            resetDiscRoutines();
            TestFrame frame(64, 48);
            frame.fillRandom(static_cast<std::uint32_t>(random()));
            const std::vector<Pixel> before = frame.snapshot();
            const Pixel colour = static_cast<Pixel>(random());
            const int cx = static_cast<int>(random() % 64), cy = static_cast<int>(random() % 48);
            drawDisc(cx, cy, r, colour, mode);
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x) {
                    const Pixel d = before[static_cast<std::size_t>((47 - y) * 64 + x)];
                    const int mark = map.at(x - cx, y - cy);
                    const Pixel expected = mark == untouched ? d
                                           : mark == solid   ? blendPixel(spanMode, d, colour)
                                                             : discEdgePixel(mode, d, colour, static_cast<unsigned>(mark));
                    ASSERT_EQ(frame.at(x, y), expected) << "mode " << mode << " r " << r << " at " << x << "," << y;
                }
            EXPECT_TRUE(frame.guardsIntact());
        }
    }
}

TEST_F(Discs, TallAndOddSizedBuffersAreNeverOverrun) {
    TestFrame frame(37, 3000, 0xFF000000u);
    setView(1, 1, 35, 2998, false);  // a one-pixel border that must stay untouched
    std::mt19937 random(5);
    for (int i = 0; i < 4000; ++i) {
        const float r = 0.2f + static_cast<float>(random() % 6000) / 100.0f;
        const int edge = static_cast<int>(random() % 4);
        const int along = static_cast<int>(random() % 3100) - 50;
        const int across = static_cast<int>(random() % 80) - 40;
        const int x = edge < 2 ? (edge == 0 ? across : viewMaxX - across) : along % 60;
        const int y = edge < 2 ? along : (edge == 2 ? across : viewMaxY - across);
        drawDisc(x, y, r, 0x00030303u, i % 2 ? blend::Add : blend::Subtract);
    }
    for (int row = 0; row < 3000; ++row)
        for (int column = 0; column < 37; ++column)
            if (!frame.viewContains(column, row)) {
                ASSERT_EQ(frame.at(column, row), 0xFF000000u) << column << "," << row;
            }
    EXPECT_TRUE(frame.guardsIntact());
}

// Drawn band by band through the row window, a disc paints what one whole call paints:
// every band height, discs from one pixel to far taller than the view, centres inside,
// above, below and beside it, and bands that hold only a disc's cap rows.
TEST_F(Discs, BandByBandEqualsWhole) {
    std::mt19937 random(17);
    const int width = 71, height = 97;
    struct Disc {
        int x, y;
        float r;
        Pixel colour;
        BlendMode mode;
    };
    std::vector<Disc> discs;
    for (int i = 0; i < 300; ++i) {
        const float r = (i % 5 == 0) ? 40.0f + static_cast<float>(random() % 20000) / 100.0f
                                     : 0.2f + static_cast<float>(random() % 3000) / 100.0f;
        discs.push_back(Disc{static_cast<int>(random() % 140) - 35, static_cast<int>(random() % 200) - 50, r,
                             static_cast<Pixel>(random()) & 0x1F1F1F1Fu, i % 3 ? blend::Add : blend::Subtract});
    }
    TestFrame frame(width, height, 0xFF404040u);
    for (const Disc& d : discs) drawDisc(d.x, d.y, d.r, d.colour, d.mode);
    const std::vector<Pixel> whole = frame.snapshot();
    for (const int bandHeight : {1, 2, 3, 7, 16, 40}) {
        frame.fill(0xFF404040u);
        for (int top = 0; top < height; top += bandHeight) {
            setDiscRowWindow(top, top + bandHeight);
            for (const Disc& d : discs) drawDisc(d.x, d.y, d.r, d.colour, d.mode);
        }
        clearDiscRowWindow();
        ASSERT_EQ(frame.snapshot(), whole) << "bands of " << bandHeight << " rows";
        EXPECT_TRUE(frame.guardsIntact());
    }
    // The recorder: each pixel still written exactly once, whatever the bands.
    installRecorder();
    for (const float r : {3.3f, 17.5f, 60.2f}) {
        frame.fill(0);
        for (int top = 0; top < height; top += 5) {
            setDiscRowWindow(top, top + 5);
            drawDisc(35, 48, r, 0, recordingMode);
        }
        clearDiscRowWindow();
        for (const Pixel p : frame.snapshot()) ASSERT_LE(writesOf(p), 1) << "r " << r;
    }
}

TEST_F(Discs, ModeSelectionSwitchesOnlyOnChange) {
    selectDiscMode(blend::Add);
    EXPECT_EQ(currentDiscMode, blend::Add);
    const DiscRoutineTable addTable = discRoutines;
    discRoutines.plotPixel = nullptr;  // would be refilled by a real switch
    selectDiscMode(blend::Add);
    EXPECT_EQ(discRoutines.plotPixel, nullptr);
    selectDiscMode(blend::ThreeQuarters);  // a Normal-group mode, remembered as itself
    EXPECT_EQ(currentDiscMode, blend::ThreeQuarters);
    const DiscRoutineTable normalTable = discRoutines;
    EXPECT_NE(normalTable.plotPixel, addTable.plotPixel);
    discRoutines.stepsFull = nullptr;
    selectDiscMode(blend::Normal);  // another number: refilled with the same routines
    EXPECT_EQ(currentDiscMode, blend::Normal);
    EXPECT_EQ(discRoutines.stepsFull, normalTable.stepsFull);
    EXPECT_EQ(discRoutines.plotPixel, normalTable.plotPixel);
}

}  // namespace
