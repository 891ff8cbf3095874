// linux_bind.cpp — every platform:: function, forwarded to the backend chosen at start-up.
#include "platform/linux_bind.h"

#include <atomic>

#include "platform/headless/headless_backend.h"
#include "platform/sdl/sdl_backend.h"

namespace platform {

namespace {
// Chosen once by the entry point before the worker exists; atomic because both threads read it.
std::atomic<LinuxBackend> selectedBackend{LinuxBackend::Desktop};
}  // namespace

void selectLinuxBackend(LinuxBackend backend) { selectedBackend = backend; }
LinuxBackend selectedLinuxBackend() { return selectedBackend.load(); }
void setWindowedMode(bool windowed) { sdl::setWindowedMode(windowed); }
void setRestartOptions(const std::vector<std::string>& options) { sdl::setRestartOptions(options); }

#define PLATFORM_FN(result, name, params, args)                              \
    result name params {                                                     \
        if (selectedBackend.load(std::memory_order_relaxed) == LinuxBackend::Desktop) \
            return sdl::name args;                                           \
        return headless::name args;                                          \
    }
#include "platform/platform_functions.inc"
#undef PLATFORM_FN

}  // namespace platform
