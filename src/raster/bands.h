// bands.h — cutting the view into horizontal bands, one render-pool job each.
//
// Every banded routine gives each pixel exactly the operations the whole-view routine
// gives it, in the same order, so the picture does not depend on the number of bands or
// threads. With one thread there is one band: the whole view, drawn inline.
#pragma once

#include <algorithm>

#include "shell/render_pool.h"

struct RowBand {
    int top, end;  // view rows top .. end − 1
};

// Bands for `rows` rows: four per thread so uneven bands even out, none under 8 rows;
// one without a pool.
inline int bandCountFor(int rows) {
    const int threads = renderPoolThreads();
    if (threads <= 1 || rows < 16) return 1;
    return std::clamp(rows / 8, 1, 4 * threads);
}

inline RowBand bandOf(int rows, int count, int index) {
    return RowBand{static_cast<int>(static_cast<long long>(rows) * index / count),
                   static_cast<int>(static_cast<long long>(rows) * (index + 1) / count)};
}

// Runs body(RowBand) for every band of `rows` rows on the render pool.
template <class Body>
void forEachBand(int rows, Body&& body) {
    if (rows <= 0) return;
    const int count = bandCountFor(rows);
    auto job = [&](int i) { body(bandOf(rows, count, i)); };
    parallelFor(count, job);
}
