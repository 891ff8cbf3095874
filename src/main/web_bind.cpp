// web_bind.cpp — the platform functions of the web program: the page's own backend for the
// live show, or the headless backend for the page's render mode. Either way the worker is
// a fiber of the page, so starting it, the loop, the sends and the sleeps always go through
// the web backend, which hands them on to the headless one in render mode (on the loop's
// side of the fiber, web_loop.cpp).
#include <string_view>

#include "platform/headless/headless_backend.h"
#include "platform/web/web_backend.h"

namespace platform {

namespace web {
namespace {
PageMode selectedMode = PageMode::Live;
}  // namespace
void selectPageMode(PageMode mode) { selectedMode = mode; }
PageMode pageMode() { return selectedMode; }
}  // namespace web

namespace {
constexpr bool runsTheFiber(std::string_view name) {
    return name == "startThread" || name == "runMessageLoop" || name == "sendMessage" ||
           name == "sleepMilliseconds";
}
}  // namespace

#define PLATFORM_FN(result, name, params, args)                                          \
    result name params {                                                                 \
        if (!runsTheFiber(#name) && web::pageMode() == web::PageMode::Render)            \
            return headless::name args;                                                  \
        return web::name args;                                                           \
    }
#include "platform/platform_functions.inc"
#undef PLATFORM_FN

}  // namespace platform
