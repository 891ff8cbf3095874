// macro_player.cpp — the macro grammar and the per-frame player.
#include "input/macro_player.h"

#include <cstring>
#include <limits>

#include "input/text_numbers.h"
#include "shell/input_state.h"

MacroPlayer macro;

namespace {

constexpr int maxTokenLength = 1023;

void classifyToken() {
    const double value = textToDouble(macro.token, static_cast<std::size_t>(macro.tokenLength));
    if (value == 0.0) {  // "0" and every word
        macro.tokenIsNumber = 0;
        macro.tokenNumber = 0;
        return;
    }
    macro.tokenIsNumber = 1;
    macro.tokenNumber = textToInt64(macro.token, static_cast<std::size_t>(macro.tokenLength));
    if (macro.tokenNumber == 0) macro.tokenNumber = roundToInt64(value);  // 0.6 waits 1
}

// One frame less to wait. A negative delay counts away from zero and never runs out;
// it stops at the lowest value instead of wrapping round to a positive one.
void countDown() {
    if (macro.delayLeft != std::numeric_limits<std::int64_t>::min()) --macro.delayLeft;
}

}  // namespace

void resetMacroPlayer() {
    macro.macroText = nullptr;
    macro.macroLength = 0;
    macro.macroPlaying = nullptr;
    macro.readPos = 0;
    macro.tokenStart = 0;
    std::memset(macro.token, 0, sizeof macro.token);
    macro.tokenLength = 0;
    macro.tokenIsNumber = 0;
    macro.tokenNumber = 0;
    macro.delayLeft = 0;
    macro.stopRequested = 0;
    macro.separator = ' ';
    macro.numbersAreDelays = 1;
    macro.stepEvent = MacroStepEvent{0, 0, ControlWord::None};
}

void setMacroText(const char* text, std::size_t capacity) {
    macro.macroText = text;
    macro.macroLength = text ? strnlen(text, capacity) : 0;
    macro.readPos = 0;
    macro.tokenStart = 0;
}

int nextToken() {
    if (!macro.macroText) return 0;
    const char* text = macro.macroText;
    const std::size_t end = macro.macroLength;
    std::size_t pos = macro.readPos < end ? macro.readPos : end;
    macro.tokenStart = pos;
    int length = 0;
    while (pos < end) {
        const char c = text[pos];
        if (c == macro.separator || c == '\r') {
            ++pos;
            if (pos < end && text[pos] == '\n') ++pos;  // the line feed of a line end
            if (length > 0) break;
            continue;  // separators before a token
        }
        macro.token[length++] = c;
        ++pos;
        if (length == maxTokenLength) break;
    }
    macro.token[length] = 0;
    macro.tokenLength = length;
    if (length == 0) {
        macro.readPos = 0;
        macro.tokenIsNumber = 0;
        macro.tokenNumber = 0;
        return 0;
    }
    macro.readPos = pos;
    classifyToken();
    return 1;
}

bool tokenEquals(const char* word) { return std::strcmp(macro.token, word) == 0; }

bool macroIsPlaying() { return macro.macroPlaying != nullptr; }

void dropMacro() { macro.macroPlaying = nullptr; }

int macroStep() {
    macro.stepEvent = MacroStepEvent{0, 0, ControlWord::None};
    if (macro.stopRequested && macro.macroPlaying) {
        macro.macroPlaying = nullptr;
        return 0;
    }
    macro.stopRequested = 0;
    if (!macro.macroPlaying) return 0;

    // The macro owns this input frame: the viewer's flags and deferred events so far are
    // dropped, and further key events wait on the deferred stack until the frame ends.
    const int deferralEnabled = input.deferralEnabled;
    input.deferralEnabled = 0;
    endFrame();
    input.deferralEnabled = deferralEnabled;
    input.deferring = 1;

    if (macro.delayLeft != 0) {
        countDown();
        return 1;
    }
    if (!nextToken()) {
        macro.macroPlaying = nullptr;
        macro.stopRequested = 1;
        return 0;
    }
    if (macro.tokenIsNumber && macro.numbersAreDelays) {
        macro.delayLeft = macro.tokenNumber;
        if (macro.delayLeft != 0) {
            countDown();  // a number N holds the player for N frames, this one included
            return 1;
        }
    }
    const KeyNameMatch match = lookupKeyName(macro.token);
    if (match.code == 0) return 1;  // a word that names no key costs one frame

    // The macro's own event is applied at once, never deferred.
    const int deferring = input.deferring;
    const int enabled = input.deferralEnabled;
    input.deferring = 0;
    input.deferralEnabled = 0;
    if (match.isRelease)
        keyUp(match.code, 1);
    else
        keyDown(match.code, 1);
    input.deferring = deferring;
    input.deferralEnabled = enabled;
    macro.stepEvent = MacroStepEvent{match.code, match.isRelease, controlWordFor(match.code, match.isRelease)};
    return 1;
}

// The player starts with nothing to play.
namespace {
struct MacroPlayerStart {
    MacroPlayerStart() { resetMacroPlayer(); }
} macroPlayerStart;
}  // namespace
