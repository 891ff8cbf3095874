// headless_bind.cpp — the platform functions, all answered by the headless backend.
#include "platform/headless/headless_backend.h"

namespace platform {
#define PLATFORM_FN(result, name, params, args) \
    result name params { return headless::name args; }
#include "platform/platform_functions.inc"
#undef PLATFORM_FN
}  // namespace platform
