// wayland_buffers.cpp — wl_shm buffers: each with memory (a sealed-size memfd) and pool
// of its own, 32-bit XRGB (ARGB for a clear one), top-down, no row padding. A buffer
// handed to the compositor is busy until it says it let go of it; only then is it written
// again.
#include "platform/wayland/wayland_state.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

namespace platform::wayland {

namespace {

void onBufferRelease(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy = false; }
const wl_buffer_listener bufferListener = {onBufferRelease};

constexpr int maximumSide = 16384;

}  // namespace

ShmBuffer* createShmBuffer(int width, int height, bool clear) {
    SaverDisplay& d = saverDisplay;
    if (d.shm == nullptr || width <= 0 || height <= 0 || width > maximumSide || height > maximumSide) return nullptr;
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    const std::size_t bytes = stride * static_cast<std::size_t>(height);
    const int fd = memfd_create("glimmerset-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return nullptr;
    // The compositor maps the same memory: a size that can no longer shrink keeps it from
    // reading past the end of a file someone truncated.
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    auto* buffer = new (std::nothrow) ShmBuffer();
    if (buffer == nullptr) {
        munmap(memory, bytes);
        close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(d.shm, fd, static_cast<std::int32_t>(bytes));
    buffer->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<std::int32_t>(stride),
                                               clear ? WL_SHM_FORMAT_ARGB8888 : WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);  // the buffer keeps the memory it was made from
    close(fd);
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(buffer->buffer), d.bufferQueue);
    wl_buffer_add_listener(buffer->buffer, &bufferListener, buffer);
    buffer->pixels = static_cast<std::uint32_t*>(memory);  // a new file reads as zeros: black, or clear
    buffer->bytes = bytes;
    buffer->width = width;
    buffer->height = height;
    return buffer;
}

void destroyShmBuffer(ShmBuffer* buffer) {
    if (buffer == nullptr) return;
    if (buffer->buffer != nullptr) wl_buffer_destroy(buffer->buffer);
    if (buffer->pixels != nullptr) munmap(buffer->pixels, buffer->bytes);
    delete buffer;
}

void attachBuffer(OutputRecord& record, ShmBuffer& shown, const PixelRect& shownDamage, bool paced) {
    if (record.surface == nullptr || shown.buffer == nullptr) return;
    // A start held for a locker (wayland_lock.cpp) maps the surface, but lights nothing.
    ShmBuffer* held = saverDisplay.holdingStart ? clearBufferOf(record, shown.width, shown.height) : nullptr;
    if (saverDisplay.holdingStart && held == nullptr) return;
    ShmBuffer& buffer = held != nullptr ? *held : shown;
    const PixelRect damage = held != nullptr ? PixelRect{0, 0, held->width, held->height} : shownDamage;
    // The buffer's pixels are the output's: the compositor scales nothing. A buffer whose
    // sides the scale does not divide (a frame of the size before a change) is shown 1:1.
    const int scale = buffer.width % record.scale == 0 && buffer.height % record.scale == 0 ? record.scale : 1;
    wl_surface_set_buffer_scale(record.surface, scale);
    wl_surface_attach(record.surface, buffer.buffer, 0, 0);
    if (wl_surface_get_version(record.surface) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
        if (!damage.empty())
            wl_surface_damage_buffer(record.surface, damage.left, damage.top, damage.right - damage.left,
                                     damage.bottom - damage.top);
    } else {
        wl_surface_damage(record.surface, 0, 0, INT32_MAX, INT32_MAX);
    }
    if (paced) askForFrame(record);
    wl_surface_commit(record.surface);
    buffer.busy = true;
}

}  // namespace platform::wayland
