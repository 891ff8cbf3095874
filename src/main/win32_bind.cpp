// win32_bind.cpp — the platform functions, all answered by the Windows backend.
#include "platform/win32/win32_backend.h"

namespace platform {
#define PLATFORM_FN(result, name, params, args) \
    result name params { return win32::name args; }
#include "platform/platform_functions.inc"
#undef PLATFORM_FN
}  // namespace platform
