// band_work.h — the frame's clear and trail fade, done band by band inside the disc pass.
//
// Clearing or fading the whole view and then drawing the discs walks the frame's memory
// twice. While the work is held, clearFrame and fadeTrails hand their per-band part here
// instead of running it, and the disc pass does it for each band just before that band's
// discs, while its rows are still in cache. Every pixel still gets the clear or fade first
// and then its discs in queue order, so the picture is the same to the byte.
//
// The frame loop holds the work around the scene: holdBandWork() before the clear, and
// releaseBandWork() after the particles, which runs anything the disc pass did not take
// (nothing else may touch the view in between). Not held, the work runs at once.
// Worker thread only; the held work itself runs on the render pool, one band per job.
#pragma once

#include <functional>

struct RowBand;
using BandWork = std::function<void(RowBand)>;

void holdBandWork();
void releaseBandWork();                 // runs what is still held, then stops holding
void addBandWork(BandWork work);        // held: kept for the disc pass; else run over the view now
bool bandWorkHeld();                    // some work waits for the disc pass
void runHeldBandWork(RowBand band);     // one band of every held piece, in the order added
void dropHeldBandWork();                // the disc pass has run every band of it
