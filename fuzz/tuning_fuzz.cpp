// tuning_fuzz.cpp — any bytes as a tuning: supplied text, embedded block or clipboard.
//
// The first byte picks the source; the rest is the text. The embedded block is filled
// without a terminating zero when the input is long enough. The program lives in a folder
// that does not exist, so no music file is ever found or opened.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "input/data_folders.h"
#include "input/macro_player.h"
#include "input/tuning.h"
#include "platform/headless/headless_backend.h"
#include "shell/app.h"
#include "shell/input_state.h"
#include "show/process_main.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    platform::headless::reset();
    resetInputState();
    resetMacroPlayer();
    resetKeyNames();
    installKeyNameReplacements();
    setUpPolledKeys();
    resetTuning();
    resetProcessState();
    programPath = L"/nonexistent-glimmerset-fuzz/shows/glimmerset";
    deriveModuleName(programPath);
    deriveFolders();

    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            loadTuningText(text);
            break;
        case 1:
            std::memset(embeddedTuning, 0, embeddedTuningSize);
            std::memcpy(embeddedTuning, text.data(), std::min(text.size(), embeddedTuningSize));
            loadPreset();
            break;
        default:
            std::memcpy(embeddedTuning, "PlayBuffer", 11);
            platform::writeClipboardText(text);
            loadPreset();
            break;
    }
    check(std::strlen(tuning.musicName) <= 255);
    check(platform::headless::openedPaths().empty());
    for (int f = 0; f < 512 && macroIsPlaying(); ++f) {
        macroStep();
        check(macro.readPos <= macro.macroLength);
        if (macro.delayLeft > 8 || macro.delayLeft < -8) macro.delayLeft = 0;
        endFrame();
    }
    return 0;
}
