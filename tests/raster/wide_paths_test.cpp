// Every vector path against the plain one-pixel arithmetic of pixel_ops.h, on random pixels:
// the SSE2 and AVX2 run loops over runs of 0 to 67 pixels from unaligned starts, and the
// one-pixel vector forms the disc edges use.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "raster/blend_ops.h"
#include "raster/wide_runs.h"

namespace {

using Runner = void (*)(Pixel*, Pixel, std::size_t);

template <class Op>
void checkRuns(const char* name) {
    SCOPED_TRACE(name);
    std::mt19937 random(12345);  // 32-bit draws: whole pixels
    std::vector<Runner> paths = {&blendops::fillRunSse2<Op>, &blendops::fillRun<Op>};
#if defined(GLIMMERSET_WIDE_RUNS)
    if (wide_runs::processorHasAvx2()) paths.push_back(&wide_runs::fillRunAvx2<Op>);
#endif
    std::vector<Pixel> reference(80), tried(80);
    for (int length = 0; length <= 67; ++length) {
        for (int start = 0; start < 8; ++start) {
            for (int round = 0; round < 4; ++round) {
                for (Pixel& p : reference) p = static_cast<Pixel>(random());
                // Colours with every kind of alpha: none, full and in between.
                const Pixel alphas[] = {0x00000000u, 0xFF000000u, static_cast<Pixel>(random() & 0xFF000000u),
                                        static_cast<Pixel>(random() & 0xFF000000u)};
                const Pixel colour = static_cast<Pixel>(random() & 0x00FFFFFFu) | alphas[round];
                for (std::size_t path = 0; path < paths.size(); ++path) {
                    tried = reference;
                    paths[path](tried.data() + start, colour, static_cast<std::size_t>(length));
                    std::vector<Pixel> expected = reference;
                    for (int i = 0; i < length; ++i)
                        expected[static_cast<std::size_t>(start + i)] = Op::apply(expected[static_cast<std::size_t>(start + i)], colour);
                    ASSERT_EQ(tried, expected) << "path " << path << ", length " << length << ", start " << start
                                               << ", colour " << std::hex << colour;
                }
            }
        }
    }
}

TEST(WidePaths, RunLoopsGiveThePlainBitsForEveryOperation) {
    checkRuns<blendops::Normal>("Normal");
    checkRuns<blendops::Alpha>("Alpha");
    checkRuns<blendops::Add>("Add");
    checkRuns<blendops::Subtract>("Subtract");
    checkRuns<blendops::Multiply>("Multiply");
    checkRuns<blendops::Average>("Average");
    checkRuns<blendops::ThreeQuarters>("ThreeQuarters");
    checkRuns<blendops::OneQuarter>("OneQuarter");
    checkRuns<blendops::Lighten>("Lighten");
}

// A disc row with its two ends in the same vectors as its inside: rows of 3 to 67 pixels
// from unaligned starts, neighbours left as they were.
template <class Op>
void checkEdgedRuns(const char* name) {
    SCOPED_TRACE(name);
    std::mt19937 random(4242);
    std::vector<Pixel> reference(80), tried(80);
    for (int length = 3; length <= 67; ++length)
        for (int start = 0; start < 8; ++start) {
            for (Pixel& p : reference) p = static_cast<Pixel>(random());
            const Pixel colour = static_cast<Pixel>(random()), edge = static_cast<Pixel>(random());
            tried = reference;
            blendops::edgedRun<Op>(tried.data() + start, static_cast<std::size_t>(length), colour, edge);
            std::vector<Pixel> expected = reference;
            for (int i = 0; i < length; ++i) {
                Pixel& d = expected[static_cast<std::size_t>(start + i)];
                d = Op::apply(d, i == 0 || i == length - 1 ? edge : colour);
            }
            ASSERT_EQ(tried, expected) << "length " << length << ", start " << start;
        }
}

TEST(WidePaths, EdgedRowsGiveThePlainBits) {
    checkEdgedRuns<blendops::Add>("Add");
    checkEdgedRuns<blendops::Subtract>("Subtract");
}

TEST(WidePaths, OnePixelVectorFormsGiveThePlainBits) {
    std::mt19937 random(777);
    const Pixel extremes[] = {0x00000000u, 0xFFFFFFFFu, 0x80808080u, 0x01FF00FEu};
    for (int round = 0; round < 4000; ++round) {
        const Pixel d = round < 4 ? extremes[round] : static_cast<Pixel>(random());
        const Pixel s = round < 4 ? extremes[3 - round] : static_cast<Pixel>(random());
        const unsigned t = static_cast<unsigned>(round % 256);
        ASSERT_EQ(blendops::addOne(d, s), addPixel(d, s)) << std::hex << d << " " << s;
        ASSERT_EQ(blendops::subOne(d, s), subPixel(d, s)) << std::hex << d << " " << s;
        ASSERT_EQ(blendops::mulOne(d, s), mulPixel(d, s)) << std::hex << d << " " << s;
        ASSERT_EQ(blendops::lerpOne(d, s, t), lerpPixel(d, s, t)) << std::hex << d << " " << s << " " << t;
        ASSERT_EQ(blendops::scaleOne(d, t), scalePixel(d, t)) << std::hex << d << " " << t;
    }
}

}  // namespace
