// linux_bind.cpp — every platform:: function, forwarded to the backend chosen at start-up.
#include "main/linux_bind.h"

#include <atomic>

#include "platform/common/posix/clock_threads.h"
#include "platform/common/posix/end_signals.h"
#include "platform/common/posix/saver_services.h"
#include "platform/headless/headless_backend.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/wayland/wayland_backend.h"
#include "platform/xhack/xhack_backend.h"

namespace platform {

namespace {
// Chosen once by the entry point before the worker exists; atomic because both threads read it.
std::atomic<LinuxBackend> selectedBackend{LinuxBackend::Desktop};
}  // namespace

void selectLinuxBackend(LinuxBackend backend) { selectedBackend = backend; }
void setWindowedMode(bool windowed) { sdl::setWindowedMode(windowed); }
void setRestartOptions(const std::vector<std::string>& options) { sdl::setRestartOptions(options); }
bool desktopDisplayFailed(std::string& reason) { return sdl::displayFailed(reason); }
void installSaverEndSignals() { common::installEndSignals(); }
bool openHackWindow(bool root, unsigned long id, std::string& error) { return xhack::openTarget(root, id, error); }
bool hackRestartRequested() { return xhack::restartRequested(); }
bool openWaylandSaver(const std::string& outputName, std::string& error) { return wayland::openSaver(outputName, error); }
bool waylandRestartRequested() { return wayland::restartRequested(); }
void closeWaylandSaver() { wayland::closeSaver(); }

// Who answers each call, by backend: `desktop`, `hack` and `wayland` are the qualifiers
// that name the answering function (a namespace, or the savers' loop object).
#define LINUX_FN(result, name, params, args, desktop, hack, wayland)        \
    result name params {                                                     \
        switch (selectedBackend.load(std::memory_order_relaxed)) {           \
        case LinuxBackend::Desktop: return desktop name args;                \
        case LinuxBackend::Hack: return hack name args;                      \
        case LinuxBackend::Wayland: return wayland name args;                \
        default: return headless::name args;                                 \
        }                                                                    \
    }
#define PLATFORM_FN(r, n, p, a) LINUX_FN(r, n, p, a, sdl::, xhack::, wayland::)
#define PLATFORM_LOOP_FN(r, n, p, a) LINUX_FN(r, n, p, a, sdl::, xhack::loop()., wayland::loop().)
#define PLATFORM_CLOCK_FN(r, n, p, a) LINUX_FN(r, n, p, a, posix::, posix::, posix::)
#define PLATFORM_SAVER_FN(r, n, p, a) LINUX_FN(r, n, p, a, sdl::, saver::, saver::)
#define PLATFORM_FILES_FN(r, n, p, a) LINUX_FN(r, n, p, a, headless::, headless::, headless::)
#include "platform/platform_functions.inc"
#undef PLATFORM_FN
#undef LINUX_FN

}  // namespace platform
