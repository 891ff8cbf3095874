// band_work.cpp — holding the clear and fade for the disc pass.
#include "raster/band_work.h"

#include <vector>

#include "frame/view.h"
#include "raster/bands.h"

namespace {
bool holding = false;
std::vector<BandWork> held;  // at most the clear and the fade; storage kept between frames
}  // namespace

void holdBandWork() { holding = true; }

void releaseBandWork() {
    holding = false;
    if (held.empty()) return;
    forEachBand(viewHeight, [](RowBand band) { runHeldBandWork(band); });
    held.clear();
}

void addBandWork(BandWork work) {
    if (holding) {
        held.push_back(std::move(work));
        return;
    }
    forEachBand(viewHeight, work);
}

bool bandWorkHeld() { return !held.empty(); }

void runHeldBandWork(RowBand band) {
    for (const BandWork& work : held) work(band);
}

void dropHeldBandWork() { held.clear(); }
