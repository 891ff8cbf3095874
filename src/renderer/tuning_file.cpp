// tuning_file.cpp — a tuning file's text, bounded and checked to be text; its skipped words.
#include "renderer/tuning_file.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "input/tuning_words.h"
#include "platform/common/tuning_text.h"

namespace {

// At most this many skipped words get a line of their own; a text that is no tuning at all
// (prose, a list) would otherwise bury the terminal.
constexpr std::size_t shownSkippedWords = 20;

// Bytes no text file holds: the control characters other than the tab and the line ends,
// and delete. Bytes from 0x80 up are letters of UTF-8 or of an 8-bit code page.
bool isControlByte(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F; }

// Not text: a zero byte anywhere (pictures, programs, UTF-16), or control bytes making up
// most of it.
bool isText(std::string_view bytes) {
    std::size_t controls = 0;
    for (const char c : bytes) {
        if (c == '\0') return false;
        if (isControlByte(static_cast<unsigned char>(c))) ++controls;
    }
    return controls * 2 <= bytes.size();
}

std::string reason(int error) { return error != 0 ? std::strerror(error) : "unknown error"; }

// Bytes from 0x80 up that make a UTF-8 character from U+00A0 on (not a C1 control nor the
// soft hyphen, which show as nothing): that character's length, else 0.
std::size_t shownCharacterLength(std::string_view s) {
    const auto lead = static_cast<unsigned char>(s[0]);
    const std::size_t n = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (n == 0 || s.size() < n) return 0;
    char32_t c = lead & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b & 0x3F);
    }
    const bool overlong = (n == 3 && c < 0x800) || (n == 4 && c < 0x10000);
    if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c < 0xA0 || c == 0xAD) return 0;
    return n;
}

// A word as a terminal should show it: control bytes and bytes that are no UTF-8 character
// spelled out (a word from a file must not drive the terminal), long words cut.
std::string shown(std::string_view word) {
    std::string out;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < word.size();) {
        if (characters++ >= 40) return out + "...";
        const auto c = static_cast<unsigned char>(word[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += word[i++];
        } else if (const std::size_t n = c >= 0x80 ? shownCharacterLength(word.substr(i)) : 0; n > 0) {
            out.append(word.substr(i, n));
            i += n;
        } else {
            char spelled[8];
            std::snprintf(spelled, sizeof spelled, "\\x%02X", c);
            out += spelled;
            ++i;
        }
    }
    return out;
}

}  // namespace

bool readTuningFile(std::FILE* file, int openError, const std::string& shownPath, std::string& text,
                    std::string& error) {
    if (file == nullptr) {
        error = "cannot read tuning file '" + shownPath + "': " + reason(openError);
        return false;
    }
    text.assign(maxTuningFileBytes + 1, '\0');
    errno = 0;
    const std::size_t n = std::fread(text.data(), 1, text.size(), file);
    const int readError = errno;  // a folder opens, and its first read fails (EISDIR)
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = "cannot read tuning file '" + shownPath + "': " + reason(readError);
        return false;
    }
    if (n > maxTuningFileBytes) {
        error = "tuning file '" + shownPath + "' is larger than 1 MiB";
        return false;
    }
    text.resize(n);
    if (!isText(text)) {
        error = "tuning file '" + shownPath + "' is not text (a tuning is words and numbers)";
        return false;
    }
    text = outsideTuningText(text);  // a file is read as every text from outside is
    return true;
}

std::vector<std::string> tuningFileRemarks(const std::string& text, const std::string& shownPath) {
    const TuningWordCheck check = checkTuningWords(text);
    const std::string file = "tuning file '" + shownPath + "'";
    if (check.empty) return {file + " is empty (the show plays without one)"};
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < check.skipped.size() && i < shownSkippedWords; ++i) {
        const SkippedTuningWord& skipped = check.skipped[i];
        std::string line = file + ": '" + shown(skipped.word) + "'";
        if (!skipped.meant.empty()) line += " (" + skipped.meant + "?)";
        lines.push_back(line + " names no key, skipped");
    }
    if (check.skipped.size() > shownSkippedWords)
        lines.push_back(file + ": and " + std::to_string(check.skipped.size() - shownSkippedWords) +
                        " more words that name no key, skipped");
    return lines;
}
