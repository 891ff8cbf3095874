// wayland_present.cpp — frame surfaces and presents. A frame surface is the picture the
// core draws into: on a little-endian machine one of our wl_shm buffers itself (top-down,
// the frame's 0xAARRGGBB word is XRGB8888), otherwise a bottom-up block of ours. It has
// the size of the show's output; every other lit output of that size is handed the same
// buffer, one of another size a scaled copy (wayland_mirrors.cpp).
//
// The compositor must not read a buffer while the core draws into it. The first present
// hands the core's buffer over as it is and asks whether the compositor let go of it by
// the time it handled the commit (a compositor that uploads the pixels does): then every
// present does so, with nothing copied, as the X11 hack's shared image is put and synced.
// A compositor that reads the buffer while it shows it (a software renderer) keeps it:
// from then on each present copies what changed into a spare buffer the compositor has
// released, and hands over that. A present that finds every spare still held leaves its
// change for the next one.
#include "platform/wayland/wayland_state.h"

#include <bit>
#include <cstring>
#include <new>
#include <set>

#include "platform/common/decision_log.h"
#include "platform/common/frame_block.h"
#include "platform/messages.h"

namespace platform::wayland {

namespace {

constexpr bool shmLayoutIsOurs = std::endian::native == std::endian::little;
constexpr int directReleaseWaitMs = 200;  // a compositor that copies answers within a round trip
constexpr int takeBackWaitMs = 1000;      // for the core's buffer once a copy replaced it
constexpr std::size_t maximumSpares = 3;

enum class DirectPresent { Untried, Works, Never };

struct FrameSurface {
    int width = 0, height = 0;
    ShmBuffer* core = nullptr;        // the buffer the core draws into (direct), else null
    std::uint32_t* block = nullptr;   // else the core's bottom-up block
    std::vector<ShmBuffer*> spares;   // copies handed to the compositor
    PixelRect pending;                // changed and presented by the core, not yet handed over
    DirectPresent direct = DirectPresent::Untried;
};

// Surfaces alive; the user-interface thread only.
std::set<FrameSurface*> liveSurfaces;

const std::uint32_t* coreRow(const FrameSurface& frame, int row) {
    if (frame.core != nullptr) return frame.core->pixels + static_cast<std::size_t>(row) * frame.width;
    return frame.block + static_cast<std::size_t>(frame.height - 1 - row) * frame.width;
}

// The rectangle of the core's picture into a spare, in the shm layout.
void copyRect(const FrameSurface& frame, ShmBuffer& target, const PixelRect& rect) {
    const std::size_t count = static_cast<std::size_t>(rect.right - rect.left);
    for (int row = rect.top; row < rect.bottom; ++row) {
        const std::uint32_t* source = coreRow(frame, row) + rect.left;
        std::uint32_t* out = target.pixels + static_cast<std::size_t>(row) * target.width + rect.left;
        if constexpr (shmLayoutIsOurs) {
            std::memcpy(out, source, count * 4);
        } else {
            for (std::size_t i = 0; i < count; ++i) out[i] = __builtin_bswap32(source[i]);
        }
    }
}

ShmBuffer* freeSpare(FrameSurface& frame) {
    for (ShmBuffer* spare : frame.spares)
        if (!spare->busy) return spare;
    if (frame.spares.size() >= maximumSpares) return nullptr;
    ShmBuffer* spare = createShmBuffer(frame.width, frame.height);
    if (spare == nullptr) return nullptr;
    spare->stale = PixelRect{0, 0, frame.width, frame.height};
    frame.spares.push_back(spare);
    return spare;
}

// The lit outputs that take a new frame: covered, and done showing the last one. One that
// is powered down or hidden has not sent its frame callback: it gets nothing new, and the
// whole picture once it is back.
std::vector<OutputRecord*> outputsTakingFrame() {
    std::vector<OutputRecord*> targets;
    if (saverDisplay.holdingStart) return targets;  // a locker may hold the seat: nothing is lit yet
    for (const auto& record : saverDisplay.outputs) {
        if (!record->show || !record->configured || record->surface == nullptr || record->width <= 0) continue;
        if (awaitsFrame(*record)) {
            record->owesWholePicture = true;
            continue;
        }
        targets.push_back(record.get());
    }
    return targets;
}

// Hands the show's picture, just brought up to date in `buffer`, to every output taking
// the frame: as it is where the output has its size (one buffer on several surfaces), else
// scaled to the output's pixels. `damage` is what changed since the last hand-over. True
// when `buffer` itself went to an output.
bool handOver(ShmBuffer& buffer, const std::vector<OutputRecord*>& targets, const PixelRect& damage) {
    const PixelRect whole{0, 0, buffer.width, buffer.height};
    bool attached = false;
    for (OutputRecord* output : targets) {
        if (!output->hasPixels(buffer.width, buffer.height)) {
            presentMirror(*output, buffer);
            continue;
        }
        attachBuffer(*output, buffer, output->owesWholePicture ? whole : damage, true);
        output->framePresented = true;
        output->owesWholePicture = false;
        attached = true;
    }
    return attached;
}

// Hands the compositor a spare brought up to date; `paint` may draw on it before. False
// when every spare is still held.
bool presentCopy(FrameSurface& frame, const std::vector<OutputRecord*>& targets,
                 const std::function<void(ShmBuffer&)>& paint) {
    ShmBuffer* target = freeSpare(frame);
    if (target == nullptr) return false;
    copyRect(frame, *target, unite(frame.pending, target->stale));
    target->stale = PixelRect{};
    if (paint) paint(*target);
    for (ShmBuffer* spare : frame.spares)
        if (spare != target) spare->stale = unite(spare->stale, frame.pending);
    handOver(*target, targets, frame.pending);
    frame.pending = PixelRect{};
    return true;
}

// Hands over the core's own buffer; false when the compositor keeps it while showing it.
// Then it gets a copy instead, and the core's buffer back before the core draws again.
void presentDirect(FrameSurface& frame, const std::vector<OutputRecord*>& targets) {
    for (ShmBuffer* spare : frame.spares) spare->stale = unite(spare->stale, frame.pending);
    const bool attached = handOver(*frame.core, targets, frame.pending);
    frame.pending = PixelRect{};
    if (!attached) return;  // only scaled copies went out: nothing learnt of the compositor
    if (syncBufferQueue([&] { return !frame.core->busy; }, directReleaseWaitMs)) {
        if (frame.direct != DirectPresent::Works)
            common::logDecision("present: the compositor releases buffers at once: the show draws into them");
        frame.direct = DirectPresent::Works;
        return;
    }
    common::logDecision("present: the compositor keeps the buffer it shows: each frame is copied into a spare");
    frame.direct = DirectPresent::Never;
    frame.pending = PixelRect{0, 0, frame.width, frame.height};
    if (presentCopy(frame, targets, nullptr))
        waitOnBufferQueue([&] { return !frame.core->busy; }, takeBackWaitMs);
}

void present(FrameSurface& frame, const PixelRect& rect, const std::function<void(ShmBuffer&)>& paint) {
    SaverDisplay& d = saverDisplay;
    frame.pending = unite(frame.pending, rect);
    OutputRecord* output = d.showOutput;
    if (output == nullptr || !output->configured || output->surface == nullptr || d.ended.load()) return;
    // A frame of the size before a change waits for the core's new one.
    if (!output->hasPixels(frame.width, frame.height)) return;
    const std::vector<OutputRecord*> targets = outputsTakingFrame();
    if (targets.empty()) return;  // nothing of the show is seen: what changed waits for the next
    if (frame.core != nullptr && !paint && frame.direct != DirectPresent::Never && !frame.core->busy)
        presentDirect(frame, targets);
    else
        presentCopy(frame, targets, paint);
}

void destroyFrame(FrameSurface* frame, bool keepMemory) {
    for (auto it = frame->spares.rbegin(); it != frame->spares.rend(); ++it) destroyShmBuffer(*it);
    frame->spares.clear();
    if (keepMemory) {
        if (frame->core != nullptr) {
            wl_buffer_destroy(frame->core->buffer);
            frame->core->buffer = nullptr;
        }
        return;
    }
    destroyShmBuffer(frame->core);
    common::freeFrameBlock(frame->block);
    delete frame;
}

FrameSurface* frameOf(Surface surface) {
    auto* frame = reinterpret_cast<FrameSurface*>(surface);
    return liveSurfaces.contains(frame) ? frame : nullptr;
}

}  // namespace

Surface createSurface(DeviceContext, int width, int height, std::uint32_t** pixels) {
    if (pixels != nullptr) *pixels = nullptr;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return 0;
    const std::intptr_t made = saverLoop.runOnUiThread([width, height] {
        auto* frame = new (std::nothrow) FrameSurface{};
        if (frame == nullptr) return std::intptr_t(0);
        frame->width = width;
        frame->height = height;
        if constexpr (shmLayoutIsOurs) {
            frame->core = createShmBuffer(width, height);
        } else {
            frame->block = common::allocateFrameBlock(width, height);
        }
        if (frame->core == nullptr && frame->block == nullptr) {
            delete frame;
            return std::intptr_t(0);
        }
        liveSurfaces.insert(frame);
        return reinterpret_cast<std::intptr_t>(frame);
    }, 0);
    auto* frame = reinterpret_cast<FrameSurface*>(made);
    if (frame != nullptr && pixels != nullptr) *pixels = frame->core != nullptr ? frame->core->pixels : frame->block;
    return reinterpret_cast<Surface>(frame);
}

void destroySurface(Surface surface) {
    if (surface == 0) return;
    // Refused once the loop has ended: the surface's memory then stays until the process
    // goes, which is soon.
    saverLoop.runOnUiThread([surface] {
        FrameSurface* frame = frameOf(surface);
        if (frame == nullptr) return std::intptr_t(0);
        liveSurfaces.erase(frame);
        destroyFrame(frame, false);
        return std::intptr_t(0);
    }, 0);
}

bool surfaceTopDown(Surface surface) {
    const auto* frame = reinterpret_cast<const FrameSurface*>(surface);
    return frame != nullptr && frame->core != nullptr;
}

// By the time a present returns the compositor holds pixels of its own: it took them and
// let go of the core's buffer, or it was handed a copy.
void keepPresentedPicture(Surface, int, int, int, int) {}

void copySurfaceToWindow(DeviceContext dc, Surface surface, int x, int y, int width, int height) {
    if (!saverLoop.isOurWindow(dc) || surface == 0 || width <= 0 || height <= 0) return;
    saverLoop.runOnUiThread([surface, x, y, width, height] {
        FrameSurface* frame = frameOf(surface);
        if (frame != nullptr) present(*frame, clipRect(x, y, width, height, frame->width, frame->height), nullptr);
        return std::intptr_t(0);
    }, 0);
}

// A picture on the window, over the frame last presented, until the core presents there.
void paintPicture(DeviceContext dc, const DecodedPicture& picture, int x, int y) {
    if (!saverLoop.isOurWindow(dc) || picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() < static_cast<std::size_t>(picture.width) * picture.height)
        return;
    saverLoop.runOnUiThread([&picture, x, y] {
        if (liveSurfaces.empty()) return std::intptr_t(0);
        FrameSurface& frame = **liveSurfaces.begin();
        const PixelRect area = clipRect(x, y, picture.width, picture.height, frame.width, frame.height);
        if (area.empty()) return std::intptr_t(0);
        present(frame, area, [&](ShmBuffer& target) {
            for (int row = area.top; row < area.bottom; ++row) {
                const std::uint32_t* source = picture.pixels.data() + static_cast<std::size_t>(row - y) * picture.width;
                std::uint32_t* out = target.pixels + static_cast<std::size_t>(row) * target.width;
                for (int column = area.left; column < area.right; ++column) {
                    const std::uint32_t p = source[column - x];
                    out[column] = shmLayoutIsOurs ? p : __builtin_bswap32(p);
                }
            }
            target.stale = area;  // it differs from the core's picture there
        });
        // The next present puts the core's pixels back where the picture lies.
        frame.pending = unite(frame.pending, area);
        return std::intptr_t(0);
    }, 0);
}

void showOutputResized(int pixelWidth, int pixelHeight) {
    SaverDisplay& d = saverDisplay;
    d.width = pixelWidth;
    d.height = pixelHeight;
    const LParam size = (pixelWidth & 0xFFFF) | ((pixelHeight & 0xFFFF) << 16);
    saverLoop.callProcedure(msg::ClientResized, 0, size);
}

void releaseFrameSurfaces() {
    for (FrameSurface* frame : liveSurfaces) destroyFrame(frame, true);
    liveSurfaces.clear();
}

}  // namespace platform::wayland
