// half_resolution.cpp — swapping the frame-buffer and view values for a half-size buffer.
#include "raster/half_resolution.h"

#include "shell/power_plan.h"
#include "shell/aligned_memory.h"

int halfResolution = 0;
int kaleidoscopeMode = 0;
int lastHalfSwitch = 0;
int halfSwitchChanged = 0;
int halfActive = 0;
int halfPrepared = 0;
ViewValueSet fullSaved;
ViewValueSet halfSaved;
void* halfBuffer = nullptr;
std::size_t halfCapacity = 0;
int (*carryOverHook)() = nullptr;

void saveViewValues(ViewValueSet& into) {
    into.bufferWidth = bufferWidth;
    into.bufferHeight = bufferHeight;
    into.bufferBase = bufferBase;
    into.bufferTopDown = bufferTopDown;
    into.viewLeft = viewLeft;
    into.viewTop = viewTop;
    into.viewRight = viewRight;
    into.viewBottom = viewBottom;
    into.viewWidth = viewWidth;
    into.viewHeight = viewHeight;
    into.viewMaxX = viewMaxX;
    into.viewMaxY = viewMaxY;
    into.viewHalfWidth = viewHalfWidth;
    into.viewHalfHeight = viewHalfHeight;
    into.viewPixelCount = viewPixelCount;
    into.viewFullWidth = viewFullWidth;
    into.viewFullHeight = viewFullHeight;
    into.viewRowStride = viewRowStride;
    into.viewRows = viewRows;  // keeps its storage once grown: no allocation per frame
    into.viewFirstPixel = viewFirstPixel;
    into.viewLastPixel = viewLastPixel;
    into.viewScale = viewScale;
}

void applyViewValues(const ViewValueSet& from) {
    bufferWidth = from.bufferWidth;
    bufferHeight = from.bufferHeight;
    bufferBase = from.bufferBase;
    bufferTopDown = from.bufferTopDown;
    viewLeft = from.viewLeft;
    viewTop = from.viewTop;
    viewRight = from.viewRight;
    viewBottom = from.viewBottom;
    viewWidth = from.viewWidth;
    viewHeight = from.viewHeight;
    viewMaxX = from.viewMaxX;
    viewMaxY = from.viewMaxY;
    viewHalfWidth = from.viewHalfWidth;
    viewHalfHeight = from.viewHalfHeight;
    viewPixelCount = from.viewPixelCount;
    viewFullWidth = from.viewFullWidth;
    viewFullHeight = from.viewFullHeight;
    viewRowStride = from.viewRowStride;
    viewRows = from.viewRows;
    viewFirstPixel = from.viewFirstPixel;
    viewLastPixel = from.viewLastPixel;
    viewScale = from.viewScale;
}

namespace {

// The prepared sets describe one particular full view; any other buffer or rectangle in
// force (a view command or marker file that did not clear halfPrepared, a new buffer)
// would let the half rows point into a block sized for another picture.
bool preparedForCurrentView() {
    return halfPrepared && fullSaved.bufferBase == bufferBase && fullSaved.bufferTopDown == bufferTopDown &&
           fullSaved.bufferWidth == bufferWidth &&
           fullSaved.bufferHeight == bufferHeight && fullSaved.viewLeft == viewLeft &&
           fullSaved.viewTop == viewTop && fullSaved.viewRight == viewRight &&
           fullSaved.viewBottom == viewBottom;
}

// Saves the full values, makes the half buffer current and saves its values. Returns
// false (full values still in force) when there is nothing to halve or no memory.
bool prepareHalfValues() {
    halfPrepared = 0;
    // A view under two pixels wide or high has no half-size counterpart.
    if (!bufferBase || viewWidth < 2 || viewHeight < 2) return false;
    saveViewValues(fullSaved);

    // The half view keeps its place in a half-size copy of the buffer's layout, so the
    // block must hold that whole buffer, not just as many pixels as the view has.
    const int halfWidth = fullSaved.bufferWidth / 2;
    const int halfHeight = fullSaved.bufferHeight / 2;
    const std::size_t bytes = static_cast<std::size_t>(halfWidth) * static_cast<std::size_t>(halfHeight) * 4;
    // Zeroed when made: the trail fade and the enlargement read pixels that no disc has
    // drawn yet, and whatever the heap held there would make the picture depend on what
    // ran before (the thread count, for one).
    ensureBlock(halfBuffer, halfCapacity, bytes, 1);
    if (!halfBuffer) return false;  // "Out of memory" has been reported

    bufferWidth = halfWidth;
    bufferHeight = halfHeight;
    bufferBase = static_cast<Pixel*>(halfBuffer);
    bufferTopDown = 0;  // the half picture is ours: bottom-up
    viewNotify = 0;  // the panels keep their full-resolution layout
    setView(fullSaved.viewLeft / 2, fullSaved.viewTop / 2, (fullSaved.viewRight + 1) / 2 - 1,
            (fullSaved.viewBottom + 1) / 2 - 1, false);
    saveViewValues(halfSaved);
    halfPrepared = 1;
    return true;
}

}  // namespace

void restoreFullView() {
    if (!halfActive) return;
    applyViewValues(fullSaved);
    halfActive = 0;
}

void beginHalfFrame() {
    // The power plan's half resolution is not the user's switch: it leaves that alone.
    const int half = halfResolution || powerHalfResolution ? 1 : 0;
    halfSwitchChanged = half != lastHalfSwitch;
    lastHalfSwitch = half;
    if (!half) {
        restoreFullView();
        return;
    }
    if (halfActive) return;
    if (preparedForCurrentView()) {
        applyViewValues(halfSaved);
    } else if (!prepareHalfValues()) {
        return;  // this frame is drawn at full resolution
    }
    halfActive = 1;
    if (carryOverHook && carryOverHook()) carryOverPicture(fullSaved, halfSaved);
}

void endHalfFrame() {
    if (!halfActive) return;
    // halfSaved holds the values the frame was drawn with: nothing changes the view
    // while a frame is drawn.
    restoreFullView();
    if (kaleidoscopeMode == 0)
        enlargeHalfPicture(halfSaved, fullSaved);
    else
        mirrorHalfPicture(halfSaved, fullSaved, kaleidoscopeMode);
}

void releaseHalfResolution() {
    // The full rectangle must be the one in force: the buffer's re-creation reapplies it.
    restoreFullView();
    alignedFree(halfBuffer);
    halfBuffer = nullptr;
    halfCapacity = 0;
    halfPrepared = 0;
    halfActive = 0;
}

void resetHalfResolutionState() {
    // Only this record: the view's own reset puts the view values back.
    alignedFree(halfBuffer);
    halfBuffer = nullptr;
    halfCapacity = 0;
    halfPrepared = 0;
    halfActive = 0;
    halfResolution = 0;
    kaleidoscopeMode = 0;
    lastHalfSwitch = 0;
    halfSwitchChanged = 0;
    fullSaved = ViewValueSet{};
    halfSaved = ViewValueSet{};
    carryOverHook = nullptr;
}
