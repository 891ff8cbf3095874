// trails.cpp — the trail fade and the echo image.
#include "raster/trails.h"

#include "raster/band_work.h"
#include "raster/bands.h"
#include "raster/blocks.h"
#include "shell/aligned_memory.h"

int trailType = 0;
int trailStrong = 0;
int echoPeriod = 0;
int echoCountdown = 0;
Pixel* echoBuffer = nullptr;
std::size_t echoBufferCapacity = 0;

TrailFill trailFill(int type, int strong, Pixel background) {
    // An Alpha fade moves each channel a/256 of the way toward the background, the alpha
    // byte toward a itself.
    const auto alphaFade = [background](Pixel amount) {
        return TrailFill{true, blend::Alpha, (background & 0x00FFFFFFu) | (amount << 24)};
    };
    const TrailFill average{true, blend::Average, background};
    const TrailFill quarter{true, blend::OneQuarter, background};
    switch (type) {
        case 1001: return strong ? alphaFade(0xA0) : average;
        case 1002: return strong ? average : quarter;
        case 1003: return strong ? alphaFade(0x5A) : alphaFade(0x20);
        case 1004: return strong ? quarter : alphaFade(0x10);
        case 1005: return strong ? alphaFade(0x2A) : alphaFade(0x08);
        default: return TrailFill{false, blend::Normal, background};
    }
}

void releaseEchoBuffer() {
    alignedFree(echoBuffer);
    echoBuffer = nullptr;
    echoBufferCapacity = 0;
}

void resetTrailState() {
    releaseEchoBuffer();
    trailType = 0;
    trailStrong = 0;
    echoPeriod = 0;
    echoCountdown = 0;
}

void fadeTrails() {
    if (trailType == 0 || viewPixelCount <= 0) return;

    if (echoPeriod > 0) {
        const std::size_t needed = static_cast<std::size_t>(viewPixelCount) * 4;
        // The block must hold exactly one view. A larger block left from a bigger view would
        // make every frame look like a fresh allocation and the echo would never repeat, so
        // it is given back first.
        if (echoBuffer != nullptr && echoBufferCapacity != needed) releaseEchoBuffer();
        void* block = echoBuffer;
        const int renewed = ensureBlock(block, echoBufferCapacity, needed, 0);
        echoBuffer = static_cast<Pixel*>(block);
        if (echoBuffer == nullptr) return;  // "Out of memory" is already on its way
        if (renewed != 0) echoCountdown = 0;  // nothing saved yet to start again from
    } else {
        echoCountdown = 0;
    }

    // What each band does, decided once: start from the saved image, fade, save the image.
    const bool restore = echoPeriod > 0 && echoCountdown > 0;
    const bool save = echoPeriod > 0 && echoCountdown == 0;
    const TrailFill fill = trailFill(trailType, trailStrong, backgroundColour);
    Pixel* const echo = echoBuffer;
    addBandWork([restore, save, fill, echo](RowBand band) {
        if (restore) restoreViewBand(echo, band);
        if (fill.faded) fillViewBand(band, fill.mode, fill.colour);
        if (save) saveViewBand(echo, band);
    });

    if (echoPeriod > 0) {
        if (save)
            echoCountdown = echoPeriod;
        else
            --echoCountdown;
    }
}
