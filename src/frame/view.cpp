// view.cpp — the frame-buffer and view values, and the few routines that derive them.
//
// Every raster routine trusts these values blindly, so setView is the one place that
// makes them safe: it clips the rectangle to the buffer, and an empty rectangle becomes
// an empty view (width or height 0, no row addresses) rather than a negative one.
#include "frame/view.h"

#include <algorithm>
#include <cstddef>


// --- frame buffer -------------------------------------------------------------------
int bufferWidth = 0, bufferHeight = 0;
Pixel* bufferBase = nullptr;
int bufferTopDown = 0;
Pixel borderColour = 0xFF000000;
Pixel backgroundColour = 0xFF000000;
int fullPresentPending = 0;

// --- view ---------------------------------------------------------------------------
int viewLeft = -1, viewTop = -1, viewRight = -1, viewBottom = -1;
int viewWidth = 0, viewHeight = 0, viewMaxX = 0, viewMaxY = 0;
int viewHalfWidth = 0, viewHalfHeight = 0, viewPixelCount = 0;
int viewFullWidth = 0, viewFullHeight = 0;
int viewRowStride = 0;
std::vector<Pixel*> viewRows;
Pixel* viewFirstPixel = nullptr;
Pixel* viewLastPixel = nullptr;
float viewScale = 0.0f;
void (*onViewChanged)() = nullptr;
int viewNotify = 1;

// The buffer itself (bufferBase and its size) belongs to the frame-buffer code and to
// requestScreenSize; forgetting it here would leak the platform surface, so it stays.
void resetViewState() {
    borderColour = 0xFF000000;
    backgroundColour = 0xFF000000;
    fullPresentPending = 0;
    viewLeft = viewTop = viewRight = viewBottom = -1;
    viewWidth = viewHeight = viewMaxX = viewMaxY = 0;
    viewHalfWidth = viewHalfHeight = viewPixelCount = 0;
    viewFullWidth = viewFullHeight = 0;
    viewRowStride = 0;
    viewRows.clear();
    viewFirstPixel = viewLastPixel = nullptr;
    viewScale = 0.0f;
    onViewChanged = nullptr;
    viewNotify = 1;
}

void setView(int x1, int y1, int x2, int y2, bool alignTo8) {
    int left, top, right, bottom;
    if (x1 == -1) {
        left = 0;
        top = 0;
        right = bufferWidth - 1;
        bottom = bufferHeight - 1;
    } else {
        left = std::max(std::min(x1, x2), 0);
        right = std::min(std::max(x1, x2), bufferWidth - 1);
        top = std::max(std::min(y1, y2), 0);
        bottom = std::min(std::max(y1, y2), bufferHeight - 1);
    }
    if (alignTo8) {
        left &= ~7;
        top &= ~7;
        right = ((right + 1) & ~7) - 1;
        bottom = ((bottom + 1) & ~7) - 1;
    }
    // A rectangle wholly outside the buffer (or shrunk away by the alignment) must not
    // produce negative sizes: it becomes an empty view that every routine skips.
    const bool empty = right < left || bottom < top;
    if (empty) {
        left = std::clamp(left, 0, std::max(bufferWidth - 1, 0));
        top = std::clamp(top, 0, std::max(bufferHeight - 1, 0));
        right = left - 1;
        bottom = top - 1;
    }

    viewLeft = left;
    viewTop = top;
    viewRight = right;
    viewBottom = bottom;
    viewWidth = right - left + 1;
    viewHeight = bottom - top + 1;
    viewMaxX = viewWidth - 1;
    viewMaxY = viewHeight - 1;
    viewHalfWidth = viewWidth / 2;
    viewHalfHeight = viewHeight / 2;
    viewPixelCount = viewWidth * viewHeight;
    viewFullWidth = viewWidth == bufferWidth ? 1 : 0;
    viewFullHeight = viewHeight == bufferHeight ? 1 : 0;
    viewRowStride = bufferTopDown ? 4 * bufferWidth : -4 * bufferWidth;

    // One entry per buffer row, whatever the screen's height; rows beyond the view stay
    // empty so a stray use faults loudly instead of drawing elsewhere.
    viewRows.assign(static_cast<std::size_t>(std::max(bufferHeight, 0)), nullptr);
    if (bufferBase != nullptr && !empty) {
        for (int i = 0; i <= viewMaxY; ++i) {
            const std::ptrdiff_t memoryRow = bufferTopDown ? viewTop + i : bufferHeight - 1 - viewTop - i;
            viewRows[static_cast<std::size_t>(i)] = bufferBase + memoryRow * bufferWidth + viewLeft;
        }
        // The view's lowest and highest addresses: its bottom and top rows, or the reverse.
        const auto bottomRow = static_cast<std::size_t>(viewMaxY);
        viewFirstPixel = viewRows[bufferTopDown ? 0 : bottomRow];
        viewLastPixel = viewRows[bufferTopDown ? bottomRow : 0] + viewMaxX;
    } else {
        viewFirstPixel = viewLastPixel = nullptr;
    }
    viewScale = static_cast<float>(viewWidth) * 0.0013333333f;

    if (viewNotify == 1 && onViewChanged != nullptr) onViewChanged();
    viewNotify = 1;
}

ClipResult clipToView(int& x0, int& y0, int& x1, int& y1, const Pixel*& pixels) {
    ClipResult result{};
    result.sourceStride = x1 - x0 + 1;
    int skipColumns = 0, skipRows = 0;
    if (x0 < 0) {
        skipColumns = -x0;
        x0 = 0;
    }
    if (x1 > viewMaxX) x1 = viewMaxX;
    result.visibleWidth = x1 - x0 + 1;
    if (y0 < 0) {
        skipRows = -y0;
        y0 = 0;
    }
    if (y1 > viewMaxY) y1 = viewMaxY;
    result.visibleHeight = y1 - y0 + 1;
    // A block that shows nothing keeps its pointer: advancing it could run past the end of
    // the caller's array, and nobody reads it anyway.
    if (x0 <= x1 && y0 <= y1 && pixels != nullptr)
        pixels += static_cast<std::ptrdiff_t>(result.sourceStride) * skipRows + skipColumns;
    return result;
}
