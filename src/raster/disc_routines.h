// disc_routines.h — the switchable table of disc routines, one blend-mode group at a time.
//
// drawDisc calls its pieces through this table, which selectDiscMode refills only when the
// mode changes between discs: the mode is never tested per pixel. Groups exist for Alpha,
// Add, Subtract and Multiply; every other number (Normal included) gets the Normal group.
// Per thread: the worker and each render-pool thread have their own table.
#pragma once

#include "frame/view.h"
#include "raster/blend_modes.h"

struct DiscRoutineTable {
    // One pixel with a coverage (the caller has checked x < W and y < H).
    void (*plotPixel)(int x, int y, Pixel colour, int coverage);
    // Centre row and the four axis tips; left = x − n, right = x + n, top = y − n, bottom = y + n.
    void (*axesFull)(int x, int y, int left, int right, int top, int bottom, Pixel colour, int coverage);
    void (*axesClipped)(int x, int y, int left, int right, int top, int bottom, Pixel colour, int coverage,
                        unsigned insideFlags);
    // The four diagonal neighbours of the centre; left = x − 1 … bottom = y + 1.
    void (*cornersFull)(int left, int right, int top, int bottom, Pixel colour, int coverage);
    void (*cornersClipped)(int left, int right, int top, int bottom, Pixel colour, int coverage,
                           unsigned insideFlags);
    // A whole disc of half extent 1: the axes at `coverage` and, when `cornerCoverage` is
    // not 0, the corners, painted as axesFull and cornersFull paint them.
    void (*smallFull)(int x, int y, Pixel colour, int coverage, int cornerCoverage);
    // The row steps first .. last of a disc centred at (x, y) with half extent n and squared
    // radius r2, each with its reach and edge coverage, stopping at the 45° diagonal.
    // Returns the reach of the last step taken (the loop's `previous`).
    int (*stepsFull)(int x, int y, int n, float r2, int first, int last, Pixel colour);
    int (*stepsClipped)(int x, int y, int n, float r2, int first, int last, Pixel colour);
};

// Each drawing thread keeps its own table: render jobs draw discs side by side.
extern thread_local constinit DiscRoutineTable discRoutines;  // the routines of currentDiscMode's group
extern thread_local constinit int currentDiscMode;           // raw mode number last selected; −1 at start

// Fills the table for `mode` unless `mode` is already current (the raw number is kept, so
// 7 selected twice switches once although it draws with the Normal group).
void selectDiscMode(BlendMode mode);
void resetDiscRoutines();  // start values: currentDiscMode −1, the Normal group in the table
