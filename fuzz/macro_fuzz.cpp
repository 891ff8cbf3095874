// macro_fuzz.cpp — any bytes as a key macro: the player must never overrun or misstep.
//
// The text is handed over without a terminating zero, so a read past its end is caught.
// Viewer key events arrive between steps to exercise the deferred stack.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "input/macro_player.h"
#include "platform/headless/headless_backend.h"
#include "shell/input_state.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::headless::reset();
    resetInputState();
    resetMacroPlayer();
    resetKeyNames();
    installKeyNameReplacements();
    setUpPolledKeys();

    const std::vector<char> text(data, data + size);
    setMacroText(text.data(), text.size());
    macro.macroPlaying = macro.macroText;

    const std::size_t frames = 4 * size + 64;
    for (std::size_t f = 0; f < frames && macroIsPlaying(); ++f) {
        if (size > 0 && f % 5 == 0) keyUp(data[f % size], 0);
        const int consumed = macroStep();
        check(consumed == 0 || consumed == 1);
        check(macro.tokenLength >= 0 && macro.tokenLength <= 1023);
        check(macro.token[macro.tokenLength] == 0);
        check(macro.readPos <= macro.macroLength && macro.macroLength <= size);
        check(input.deferredCount >= 0 && input.deferredCount <= 256);
        // Skip long waits so the rest of the text is reached; short ones run their course.
        if (macro.delayLeft > 8 || macro.delayLeft < -8) macro.delayLeft = 0;
        endFrame();
    }
    return 0;
}
