// tuning.cpp — choosing the tuning source and reading its header.
#include "input/tuning.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "input/data_folders.h"
#include "input/macro_player.h"
#include "platform/platform.h"
#include "shell/app.h"
#include "shell/run_flags.h"
#include "shell/worker.h"
#include "space/random.h"

const char shippedTuning[] = "randomSEED 34664 Qo Qo Qo Qo";
char embeddedTuning[embeddedTuningSize] = "randomSEED 34664 Qo Qo Qo Qo";
TuningSource tuning;

namespace {

constexpr char emptyBlockMarker[] = "PlayBuffer";  // with its zero: 11 bytes

void putTokenBack() { macro.readPos = macro.tokenStart; }

// The value after a field keyword. At the end of the text the read position stays at the
// end, so the macro does not start again with the header's own words.
bool readFieldValue() {
    if (nextToken()) return true;
    macro.readPos = macro.tokenStart;
    return false;
}

// A field keyword, or the token is put back for the next field (or the macro).
bool readKeyword(const char* word) {
    if (nextToken() && tokenEquals(word)) return true;
    putTokenBack();
    return false;
}

void seedFromClock() { seedRandom(platform::tickCount() & 0x7FFF); }

void startPlaying(const char* text, std::size_t capacity) {
    hiddenPlayback = 0;
    setMacroText(text, capacity);
    macro.macroPlaying = text;
    macro.delayLeft = 0;
    macro.stopRequested = 0;
}

void playClipboard() {
    hiddenPlayback = 0;
    macro.readPos = 0;
    std::string text;
    // The clipboard's owner may be slow to answer: a wait point, like every system call
    // that can block the worker.
    if (!atWaitPoint([&text] { return platform::readClipboardText(text); })) return;
    tuning.playedText = std::move(text);
    startPlaying(tuning.playedText.c_str(), tuning.playedText.size());
    const std::size_t nameLength = strnlen(moduleNameNarrow, sizeof moduleNameNarrow);
    if (!nextToken() || static_cast<std::size_t>(macro.tokenLength) != nameLength ||
        std::memcmp(macro.token, moduleNameNarrow, nameLength) != 0) {
        macro.macroPlaying = nullptr;  // not ours: the run goes on without a tuning
        return;
    }
    readPresetFields();
}

}  // namespace

void resetTuning() {
    std::memset(embeddedTuning, 0, sizeof embeddedTuning);
    std::memcpy(embeddedTuning, shippedTuning, sizeof shippedTuning);
    tuning.playedText.clear();
    tuning.suppliedText.clear();
    tuning.hasSuppliedText = false;
    std::memset(tuning.musicName, 0, sizeof tuning.musicName);
    tuning.startHint = nullptr;
}

bool embeddedTuningIsEmpty() {
    return std::memcmp(embeddedTuning, emptyBlockMarker, sizeof emptyBlockMarker) == 0;
}

void setTuningText(const std::string& text) {
    tuning.suppliedText = text;
    tuning.hasSuppliedText = true;
}

void readPresetFields() {
    if (readKeyword("nameIS")) readFieldValue();  // the name itself is not used
    if (readKeyword("musicIS") && readFieldValue()) {
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(macro.tokenLength),
                                                    sizeof tuning.musicName - 1);
        std::memcpy(tuning.musicName, macro.token, n);
        tuning.musicName[n] = 0;
    }
    if (!readKeyword("randomSEED") || !readFieldValue()) {
        seedFromClock();
        return;
    }
    if (!macro.tokenIsNumber) {
        putTokenBack();  // the macro starts with it
        seedFromClock();
        return;
    }
    const auto seed = static_cast<unsigned>(static_cast<std::uint64_t>(macro.tokenNumber) & 0xFFFFFFFFu);
    if (seed == 0xFFFFFFFFu)  // -1: a different show every run
        seedFromClock();
    else
        seedRandom(seed);
}

bool loadTuningText(const std::string& text) {
    macro.macroPlaying = nullptr;
    tuning.musicName[0] = 0;
    tuning.playedText = text;
    startPlaying(tuning.playedText.c_str(), tuning.playedText.size());
    readPresetFields();
    return macroIsPlaying();
}

void loadPreset() {
    macro.macroPlaying = nullptr;
    tuning.musicName[0] = 0;
    if (tuning.hasSuppliedText) {
        loadTuningText(tuning.suppliedText);
    } else if (embeddedTuningIsEmpty()) {
        playClipboard();
    } else {
        startPlaying(embeddedTuning, sizeof embeddedTuning);
        readPresetFields();
    }
    if (tuning.startHint) tuning.startHint();
    launchMusic();
}

int copyTuningToClipboard() {
    if (!macro.macroText) return 0;
    const std::string text(macro.macroText, macro.macroLength);
    const bool written = atWaitPoint([&text] { return platform::writeClipboardText(text); });
    return written && !text.empty() ? 1 : 0;
}
