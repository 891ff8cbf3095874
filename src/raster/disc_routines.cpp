// disc_routines.cpp — the five mode groups of the disc routines and the table switch.
//
// A group is only arithmetic: how one partly covered pixel changes (its Edge, with the
// per-call factor worked out once) and how a solid span is filled. The geometry that uses
// them lives in disc_geometry.h.
#include "raster/disc_routines.h"

#include <cstddef>

#include "raster/blend_ops.h"
#include "raster/disc_geometry.h"
#include "raster/pixel_ops.h"

namespace {

template <class SpanOp>
void spanOf(Pixel* p, Pixel colour, int count) {
    if (count > 0) blendops::fillRun<SpanOp>(p, colour, static_cast<std::size_t>(count));
}

struct NormalGroup {  // lerp toward the colour by the coverage; store inside
    struct Edge {
        Pixel colour;
        unsigned coverage;
        Pixel operator()(Pixel d) const { return blendops::lerpOne(d, colour, coverage); }
    };
    static Edge edge(Pixel colour, int coverage) { return {colour, static_cast<unsigned>(coverage)}; }
    static void span(Pixel* p, Pixel colour, int count) { spanOf<blendops::Normal>(p, colour, count); }
};

struct AlphaGroup {  // the colour's alpha times the coverage; lerp by the alpha inside
    struct Edge {
        Pixel colour;
        unsigned amount;
        Pixel operator()(Pixel d) const { return blendops::lerpOne(d, colour, amount); }
    };
    static Edge edge(Pixel colour, int coverage) {
        return {colour, (alphaOf(colour) * static_cast<unsigned>(coverage)) >> 8};
    }
    static void span(Pixel* p, Pixel colour, int count) { spanOf<blendops::Alpha>(p, colour, count); }
};

// Add and Subtract: the colour scaled by the coverage, all four channels, saturating. A
// zero source leaves a pixel as it is, so a whole row goes in one edged run.
template <class Op, Pixel (*one)(Pixel, Pixel)>
struct SaturatingGroup {
    struct Edge {
        Pixel scaled;
        Pixel operator()(Pixel d) const { return one(d, scaled); }
    };
    static Edge edge(Pixel colour, int coverage) { return {blendops::scaleOne(colour, static_cast<unsigned>(coverage))}; }
    static void span(Pixel* p, Pixel colour, int count) { spanOf<Op>(p, colour, count); }
    static void edgedRow(Pixel* p, int count, Pixel colour, const Edge& edge) {
        blendops::edgedRun<Op>(p, static_cast<std::size_t>(count), colour, edge.scaled);
    }
};
using AddGroup = SaturatingGroup<blendops::Add, blendops::addOne>;
using SubtractGroup = SaturatingGroup<blendops::Subtract, blendops::subOne>;

struct MultiplyGroup {  // multiply by white-with-alpha-0 interpolated toward the colour
    struct Edge {
        Pixel multiplier;
        Pixel operator()(Pixel d) const { return blendops::mulOne(d, multiplier); }
    };
    static Edge edge(Pixel colour, int coverage) {
        return {lerpPixel(0x00FFFFFFu, colour, static_cast<unsigned>(coverage))};
    }
    static void span(Pixel* p, Pixel colour, int count) { spanOf<blendops::Multiply>(p, colour, count); }
};

template <class G>
constexpr DiscRoutineTable routinesOf() {
    using namespace disc_geometry;
    return DiscRoutineTable{&plotPixel<G>,      &axesFull<G>,  &axesClipped<G>, &cornersFull<G>,
                            &cornersClipped<G>, &smallFull<G>, &stepsFull<G>,   &stepsClipped<G>};
}

}  // namespace

thread_local constinit DiscRoutineTable discRoutines = routinesOf<NormalGroup>();
thread_local constinit int currentDiscMode = -1;

void resetDiscRoutines() {
    discRoutines = routinesOf<NormalGroup>();
    currentDiscMode = -1;
}

void selectDiscMode(BlendMode mode) {
    if (mode == currentDiscMode) return;
    switch (mode) {
        case blend::Alpha: discRoutines = routinesOf<AlphaGroup>(); break;
        case blend::Add: discRoutines = routinesOf<AddGroup>(); break;
        case blend::Subtract: discRoutines = routinesOf<SubtractGroup>(); break;
        case blend::Multiply: discRoutines = routinesOf<MultiplyGroup>(); break;
        default: discRoutines = routinesOf<NormalGroup>(); break;
    }
    currentDiscMode = mode;
}
