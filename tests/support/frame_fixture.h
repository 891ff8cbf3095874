// frame_fixture.h — a real frame buffer for tests, fenced by guard zones.
//
// TestFrame allocates width × height pixels (16-byte aligned, as the show's buffers are)
// with a band of guard pixels before and after, installs them as the current buffer
// (bufferBase, bufferWidth, bufferHeight) and applies the whole buffer as view. Any write
// outside the buffer lands in a guard and shows up in guardsIntact(). The destructor puts
// the previous buffer values back and the view values to their start values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "frame/view.h"

namespace testing_support {

class TestFrame {
public:
    static constexpr Pixel guardPattern = 0xDEADBEEFu;

    TestFrame(int width, int height, Pixel fill = 0xFF000000u, int guardPixels = 64)
        : width_(width), height_(height), guard_(guardPixels),
          savedBase_(bufferBase), savedWidth_(bufferWidth), savedHeight_(bufferHeight) {
        const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        storage_.assign(count + 2 * static_cast<std::size_t>(guard_) + 4, guardPattern);
        // First 16-byte aligned pixel at least `guard_` pixels into the storage.
        const auto raw = reinterpret_cast<std::uintptr_t>(storage_.data() + guard_);
        base_ = storage_.data() + guard_ + ((16 - raw % 16) % 16) / sizeof(Pixel);
        for (std::size_t i = 0; i < count; ++i) base_[i] = fill;
        bufferBase = base_;
        bufferWidth = width;
        bufferHeight = height;
        viewNotify = 0;
        setView(-1, 0, 0, 0, false);
    }
    ~TestFrame() {
        bufferBase = savedBase_;
        bufferWidth = savedWidth_;
        bufferHeight = savedHeight_;
        resetViewState();
    }
    TestFrame(const TestFrame&) = delete;
    TestFrame& operator=(const TestFrame&) = delete;

    Pixel* base() const { return base_; }
    int width() const { return width_; }
    int height() const { return height_; }
    std::size_t pixelCount() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }

    // Picture coordinates: column from the left, row from the top of the buffer.
    Pixel& at(int column, int row) const {
        return base_[static_cast<std::size_t>(height_ - 1 - row) * static_cast<std::size_t>(width_) +
                     static_cast<std::size_t>(column)];
    }
    // View coordinates of the view in force.
    Pixel& inView(int x, int y) const { return at(viewLeft + x, viewTop + y); }
    bool viewContains(int column, int row) const {
        return column >= viewLeft && column <= viewRight && row >= viewTop && row <= viewBottom;
    }

    bool guardsIntact() const {
        const Pixel* end = base_ + pixelCount();
        for (const Pixel* p = storage_.data(); p < base_; ++p)
            if (*p != guardPattern) return false;
        for (const Pixel* p = end; p < storage_.data() + storage_.size(); ++p)
            if (*p != guardPattern) return false;
        return true;
    }

    void fill(Pixel colour) const {
        for (std::size_t i = 0; i < pixelCount(); ++i) base_[i] = colour;
    }
    void fillRandom(std::uint32_t seed) const {
        std::mt19937 random(seed);
        for (std::size_t i = 0; i < pixelCount(); ++i) base_[i] = static_cast<Pixel>(random());
    }
    // The buffer's pixels in memory order (bottom row first).
    std::vector<Pixel> snapshot() const { return std::vector<Pixel>(base_, base_ + pixelCount()); }

private:
    int width_, height_, guard_;
    std::vector<Pixel> storage_;
    Pixel* base_ = nullptr;
    Pixel* savedBase_;
    int savedWidth_, savedHeight_;
};

}  // namespace testing_support
