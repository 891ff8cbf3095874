// disc_geometry.h — which pixels each disc routine paints, written once for every mode.
//
// A disc is cut into pieces that never overlap: the centre row with its four axis tips,
// the four diagonal neighbours of small discs, and for larger discs one symmetric step per
// row distance i up to the 45° diagonal (rows y ± i, and the cap rows y ± o they reach).
// Every pixel is visited exactly once, so Add and Subtract discs stay even without a
// coverage buffer.
//
// The routines are templates over a mode group G that supplies the arithmetic:
//   G::Edge              a callable Pixel(Pixel d): one partly covered pixel; built once per
//                        routine call by G::edge(colour, coverage) (scaled colour,
//                        alpha product or multiplier precomputed there);
//   G::span(p, c, count) the solid interior of `count` pixels from p;
//   G::edgedRow(p, count, c, edge)  optional: a whole row, both ends at the edge, in one
//                        pass (groups whose operation a zero source leaves as it is).
// The Full forms test nothing: drawDisc uses them only when the disc lies wholly inside
// the view (or the thread's band of it). The Clipped forms test every pixel and span
// against the view's columns and the drawable rows (discRowWindow()).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "frame/view.h"
#include "raster/disc.h"

namespace disc_geometry {

// Inside-flags, computed once per disc by drawDisc (n = the disc's half extent). W is the
// view's width; "in" for a row means within the drawable rows (the view, or this thread's
// band of it).
enum InsideFlag : unsigned {
    LeftIn = 0x01,          // x − n < W
    RightIn = 0x02,         // x + n < W
    TopIn = 0x04,           // row y − n in
    BottomIn = 0x08,        // row y + n in
    CentreColumnIn = 0x10,  // x < W
    CentreRowIn = 0x20,     // row y in
};

// The view rows this thread may draw into: its band of the frame, or the whole view.
struct Rows {
    int top, end;  // top .. end − 1
};
inline Rows drawableRows() {
    const DiscRows w = discRowWindow();
    return Rows{w.top, w.end};
}

inline bool inView(int x, int y, Rows rows) {
    return static_cast<unsigned>(x) < static_cast<unsigned>(viewWidth) && y >= rows.top && y < rows.end;
}

inline Pixel* pixelAt(int x, int y) { return viewRows.data()[static_cast<std::size_t>(y)] + x; }

template <class Edge>
inline void paint(const Edge& edge, int x, int y) {
    Pixel* p = pixelAt(x, y);
    *p = edge(*p);
}

// The solid part of row y from xa to xb inclusive.
template <class G, bool Clip>
inline void span(int y, int xa, int xb, Pixel colour, Rows rows) {
    if constexpr (Clip) {
        if (y < rows.top || y >= rows.end) return;
        xa = std::max(xa, 0);
        xb = std::min(xb, viewWidth - 1);
    }
    if (xb >= xa) G::span(pixelAt(xa, y), colour, xb - xa + 1);
}

// A whole disc row from xa to xb (xb − xa ≥ 2): both ends at the edge coverage, the inside
// solid. Groups that can do it in one pass say so with G::edgedRow; the rest paint the two
// ends and the span.
template <class G, class Edge>
inline void edgedRow(const Edge& edge, int y, int xa, int xb, Pixel colour) {
    Pixel* const p = pixelAt(xa, y);
    if constexpr (requires { G::edgedRow(p, 3, colour, edge); }) {
        G::edgedRow(p, xb - xa + 1, colour, edge);
    } else {
        *p = edge(*p);
        p[xb - xa] = edge(p[xb - xa]);
        G::span(p + 1, colour, xb - xa - 1);
    }
}

// The same row clipped: whole when it lies within the drawable rows and columns, else its
// visible ends and span one by one.
template <class G, bool Clip, class Edge>
inline void edgedRowClipped(const Edge& edge, int y, int xa, int xb, Pixel colour, Rows rows) {
    if constexpr (Clip) {
        if (y < rows.top || y >= rows.end) return;
        if (xa < 0 || xb >= viewWidth) {
            if (static_cast<unsigned>(xa) < static_cast<unsigned>(viewWidth)) paint(edge, xa, y);
            if (static_cast<unsigned>(xb) < static_cast<unsigned>(viewWidth)) paint(edge, xb, y);
            span<G, true>(y, xa + 1, xb - 1, colour, rows);
            return;
        }
    }
    edgedRow<G>(edge, y, xa, xb, colour);
}

// The row loop's arithmetic for step i: the reach before truncation, and the reach o.
// Both only ever fall as i grows (every operation in them is monotonic), which is what
// lets a band find its steps by bisection.
inline float reachBeforeTruncation(float r2, int i) {
    const float ii = static_cast<float>(static_cast<std::int64_t>(i) * i);
    return std::sqrt(std::max(r2 - ii, 0.0f)) + 0.5f;
}
inline int reachOf(float r2, int i) { return static_cast<int>(reachBeforeTruncation(r2, i)); }

// --- the pieces ---------------------------------------------------------------------------
template <class G>
void plotPixel(int x, int y, Pixel colour, int coverage) {
    paint(G::edge(colour, coverage), x, y);
}

// Centre row x − n + 1 … x + n − 1 solid, the four tips at coverage. The centre column
// between the tips belongs to the row steps.
template <class G, bool Clip>
void axes(int x, int y, int left, int right, int top, int bottom, Pixel colour, int coverage, unsigned flags) {
    const auto edge = G::edge(colour, coverage);
    if constexpr (!Clip) {
        paint(edge, x, top);
        paint(edge, x, bottom);
        edgedRow<G>(edge, y, left, right, colour);
        return;
    }
    const auto shows = [flags](unsigned need) { return (flags & need) == need; };
    if (shows(CentreRowIn | LeftIn)) paint(edge, left, y);
    if (shows(CentreRowIn | RightIn)) paint(edge, right, y);
    if (shows(CentreColumnIn | TopIn)) paint(edge, x, top);
    if (shows(CentreColumnIn | BottomIn)) paint(edge, x, bottom);
    span<G, true>(y, left + 1, right - 1, colour, drawableRows());
}

// The four diagonal neighbours of a small disc (here left = x − 1 … bottom = y + 1).
template <class G, bool Clip>
void corners(int left, int right, int top, int bottom, Pixel colour, int coverage, unsigned flags) {
    const auto edge = G::edge(colour, coverage);
    const auto shows = [flags](unsigned need) { return !Clip || (flags & need) == need; };
    if (shows(LeftIn | TopIn)) paint(edge, left, top);
    if (shows(RightIn | TopIn)) paint(edge, right, top);
    if (shows(LeftIn | BottomIn)) paint(edge, left, bottom);
    if (shows(RightIn | BottomIn)) paint(edge, right, bottom);
}

// One row distance i with its reach o: rows y ± i span x − o … x + o, their ends at the
// coverage; the cap rows y ± o end at x ± i. A cap row is filled only by the step that
// first reaches its distance (newRow); later steps with the same o add only its ends.
template <class G, bool Clip>
void step(int outerLeft, int outerRight, int innerLeft, int innerRight, int outerTop, int outerBottom,
          int innerTop, int innerBottom, Pixel colour, int coverage, int newRow) {
    const auto edge = G::edge(colour, coverage);
    const Rows rows = Clip ? drawableRows() : Rows{};
    const auto put = [&edge, rows](int px, int py) {
        if (!Clip || inView(px, py, rows)) paint(edge, px, py);
    };
    edgedRowClipped<G, Clip>(edge, innerTop, outerLeft, outerRight, colour, rows);
    edgedRowClipped<G, Clip>(edge, innerBottom, outerLeft, outerRight, colour, rows);
    // o = i: the cap rows are the rows y ± i themselves.
    if (outerLeft == innerLeft) return;
    if (newRow) {
        edgedRowClipped<G, Clip>(edge, outerTop, innerLeft, innerRight, colour, rows);
        edgedRowClipped<G, Clip>(edge, outerBottom, innerLeft, innerRight, colour, rows);
    } else {
        put(innerLeft, outerTop);
        put(innerRight, outerTop);
        put(innerLeft, outerBottom);
        put(innerRight, outerBottom);
    }
}

// --- the eight slot shapes --------------------------------------------------------------
template <class G>
void axesFull(int x, int y, int left, int right, int top, int bottom, Pixel colour, int coverage) {
    axes<G, false>(x, y, left, right, top, bottom, colour, coverage, 0);
}
template <class G>
void axesClipped(int x, int y, int left, int right, int top, int bottom, Pixel colour, int coverage,
                 unsigned insideFlags) {
    axes<G, true>(x, y, left, right, top, bottom, colour, coverage, insideFlags);
}
template <class G>
void cornersFull(int left, int right, int top, int bottom, Pixel colour, int coverage) {
    corners<G, false>(left, right, top, bottom, colour, coverage, 0);
}
template <class G>
void cornersClipped(int left, int right, int top, int bottom, Pixel colour, int coverage, unsigned insideFlags) {
    corners<G, true>(left, right, top, bottom, colour, coverage, insideFlags);
}
// A whole disc of half extent 1 (radius 0.501 .. 1.5): the two pieces above in one call.
template <class G>
void smallFull(int x, int y, Pixel colour, int coverage, int cornerCoverage) {
    axes<G, false>(x, y, x - 1, x + 1, y - 1, y + 1, colour, coverage, 0);
    if (cornerCoverage != 0) corners<G, false>(x - 1, x + 1, y - 1, y + 1, colour, cornerCoverage, 0);
}
// The row loop: step i reaches o = trunc(√max(r² − i², 0) + 0.5) with edge coverage
// trunc(fraction × 255), and fills its cap rows when o differs from the step before.
template <class G, bool Clip>
int steps(int x, int y, int n, float r2, int first, int last, Pixel colour) {
    int previous = first == 1 ? n : reachOf(r2, first - 1);
    for (int i = first; i <= last && i < previous; ++i) {
        const float m = reachBeforeTruncation(r2, i);
        const int o = static_cast<int>(m);
        const int a = static_cast<int>((m - static_cast<float>(o)) * 255.0f);
        step<G, Clip>(x - o, x + o, x - i, x + i, y - o, y + o, y - i, y + i, colour, a, o != previous ? 1 : 0);
        previous = o;
    }
    return previous;
}
template <class G>
int stepsFull(int x, int y, int n, float r2, int first, int last, Pixel colour) {
    return steps<G, false>(x, y, n, r2, first, last, colour);
}
template <class G>
int stepsClipped(int x, int y, int n, float r2, int first, int last, Pixel colour) {
    return steps<G, true>(x, y, n, r2, first, last, colour);
}

}  // namespace disc_geometry
