// web_params.cpp — reading and bounding the page's parameters.
#include "main/web_params.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "input/key_names.h"
#include "input/macro_player.h"
#include "input/tuning.h"
#include "input/tuning_text.h"
#include "platform/common/utf8.h"

namespace {

// A word as the notice shows it: control characters spelled out, long words cut.
std::string shown(const std::string& word) {
    std::string out;
    for (const char c : word) {
        if (out.size() >= 40) return out + "...";
        const auto u = static_cast<unsigned char>(c);
        // Control characters, and the no-break space and soft hyphen, which show as nothing.
        if (u < 0x20 || (u >= 0x7F && u <= 0xA0) || u == 0xAD) {
            char spelled[8];
            std::snprintf(spelled, sizeof spelled, "\\x%02X", u);
            out += spelled;
        } else {
            out += c;
        }
    }
    return out;
}

std::string utf8Shown(const std::string& latin1) {
    std::wstring wide;
    for (const char c : shown(latin1)) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return platform::common::toUtf8(wide);
}

void addNotice(PageRequest& request, const std::string& line) {
    if (!request.notice.empty()) request.notice += "; ";
    request.notice += line;
}

// Decimal digits only, without sign or spaces; false for anything else or a huge value.
bool readCount(const std::string& text, long long& value) {
    if (text.empty() || text.size() > 9) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    value = std::stoll(text);
    return true;
}

bool readSize(const std::string& text, long long& width, long long& height) {
    const auto x = text.find_first_of("xX");
    return x != std::string::npos && readCount(text.substr(0, x), width) && readCount(text.substr(x + 1), height);
}

// The header fields as the tuning parser reads them (tuning.cpp readPresetFields): each
// keyword with its value, in this order; a seed that is no number starts the macro.
bool readKeyword(const char* word) {
    if (nextToken() && tokenEquals(word)) return true;
    macro.readPos = macro.tokenStart;
    return false;
}

bool readFieldValue() {
    if (nextToken()) return true;
    macro.readPos = macro.tokenStart;
    return false;
}

void skipHeader() {
    if (readKeyword("nameIS")) readFieldValue();
    if (readKeyword("musicIS")) readFieldValue();
    if (readKeyword("randomSEED") && readFieldValue() && !macro.tokenIsNumber) macro.readPos = macro.tokenStart;
}

// A word the player reads as the number 0 ("0", "0.0", "-0"): it names no key either, but
// it was meant as a wait, and costs one frame as a wait of one would.
bool readsAsZero(const std::string& word) {
    std::size_t i = word[0] == '+' || word[0] == '-' ? 1 : 0;
    if (i < word.size() && word[i] == '.') ++i;
    return i < word.size() && word[i] >= '0' && word[i] <= '9';
}

// The keys of punctuation by the character on them: a tuning names them with words.
struct CharacterKey {
    char typed;
    const char* name;  // its press name
};
constexpr CharacterKey characterKeys[] = {
    {'\\', "bslash"}, {'|', "bslash"}, {'/', "slash"}, {'?', "slash"}, {'\'', "quote"}, {'"', "quote"},
    {';', "colon"}, {':', "colon"}, {',', "lcorner"}, {'<', "lcorner"}, {'.', "rcorner"}, {'>', "rcorner"},
    {'[', "lbracket"}, {'{', "lbracket"}, {']', "rbracket"}, {'}', "rbracket"}, {'+', "pl"}, {'=', "pl"},
    {'-', "mn"}, {'_', "mn"},
};

bool equalIgnoringCase(const char* a, const std::string& b) {
    std::size_t i = 0;
    for (; a[i] != 0; ++i) {
        if (i == b.size()) return false;
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y)) return false;
    }
    return i == b.size();
}

// What the page says about the words of a tuning that name no key: each once, in the
// order they come, with the name it probably meant.
constexpr std::size_t shownWordCount = 6;

std::string unknownWordsRemark(const std::vector<std::string>& words) {
    std::string line = "words that name no key are skipped, a frame each: ";
    for (std::size_t i = 0; i < words.size() && i < shownWordCount; ++i) {
        if (i > 0) line += ", ";
        line += '\'';
        line += utf8Shown(words[i]);
        line += '\'';
        const std::string meant = keyNameSuggestion(words[i]);
        if (!meant.empty()) {
            line += " (";
            line += meant;
            line += "?)";
        }
    }
    if (words.size() > shownWordCount) {
        line += " and ";
        line += std::to_string(words.size() - shownWordCount);
        line += " more";
    }
    return line;
}

}  // namespace

bool latin1FromUtf8(const std::string& utf8, std::string& out, std::string& problem) {
    out.clear();
    for (const char32_t c : platform::common::codePoints(utf8)) {
        if (static_cast<unsigned long>(c) > 0xFF) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04lX", static_cast<unsigned long>(c));
            problem = std::string("the character ") + name + " cannot be part of a tuning";
            return false;
        }
        out += static_cast<char>(c);
    }
    return true;
}

std::string keyNameSuggestion(const std::string& word) {
    if (word.size() == 1)
        for (const CharacterKey& key : characterKeys)
            if (key.typed == word[0]) return key.name;
    // A slip of case: the names that differ from the word only there ("Enter": enter), in
    // the order the player looks them up.
    std::vector<std::string> names;
    for (const auto* table : {&keyNames.release, &keyNames.press})
        for (const char* name : *table)
            if (name != nullptr && equalIgnoringCase(name, word) &&
                std::find(names.begin(), names.end(), name) == names.end())
                names.emplace_back(name);
    std::string meant;
    for (const std::string& name : names) meant += (meant.empty() ? "" : " or ") + name;
    return meant;
}

bool checkTuningText(const std::string& text, std::string& problem) {
    if (text.size() > embeddedTuningSize) {
        problem = "it is longer than " + std::to_string(embeddedTuningSize) + " characters";
        return false;
    }
    return true;
}

std::string tuningRemarks(const std::string& text) {
    resetKeyNames();
    installKeyNameReplacements();
    resetMacroPlayer();
    setMacroText(text.data(), text.size());
    skipHeader();
    std::vector<std::string> unknown;
    bool anyWord = macro.readPos > 0;
    while (nextToken()) {
        anyWord = true;
        const std::string word(macro.token, static_cast<std::size_t>(macro.tokenLength));
        if (macro.tokenIsNumber || lookupKeyName(macro.token).code != 0 || readsAsZero(word)) continue;
        if (std::find(unknown.begin(), unknown.end(), word) == unknown.end()) unknown.push_back(word);
    }
    std::string remark;
    if (!anyWord) remark = "the tuning is empty (the show plays without one)";
    else if (!unknown.empty()) remark = unknownWordsRemark(unknown);
    resetMacroPlayer();
    resetKeyNames();
    return remark;
}

PageRequest readPageRequest(const std::optional<std::string>& tuning, const std::optional<std::string>& size,
                            const std::optional<std::string>& frames) {
    PageRequest request;
    if (tuning) {
        std::string text, problem;
        if (latin1FromUtf8(outsideTuningText(*tuning), text, problem) && checkTuningText(text, problem)) {
            const std::string remarks = tuningRemarks(text);
            if (!remarks.empty()) addNotice(request, remarks);
            request.hasTuning = true;
            request.tuning = std::move(text);
        } else {
            addNotice(request, "tuning not played: " + problem + " (the default show plays)");
        }
    }
    if (frames) {
        long long n = 0;
        if (!readCount(*frames, n) || n < 1) {
            addNotice(request, "frames '" + utf8Shown(*frames) + "' is not a number of frames (the live show plays)");
        } else {
            request.render = true;
            request.frames = static_cast<int>(std::min<long long>(n, kPageRenderMaxFrames));
            if (n > kPageRenderMaxFrames)
                addNotice(request, "frames capped at " + std::to_string(kPageRenderMaxFrames));
        }
    }
    if (size && !request.render) {
        addNotice(request, "size applies only with frames=N (the live show fills the page)");
    } else if (size) {
        long long w = 0, h = 0;
        if (!readSize(*size, w, h)) {
            addNotice(request, "size '" + utf8Shown(*size) + "' is not WIDTHxHEIGHT (using " +
                                   std::to_string(request.width) + "x" + std::to_string(request.height) + ")");
        } else {
            const long long askedW = w, askedH = h;
            w = std::clamp<long long>(w, kPageRenderMinSide, kPageRenderMaxSide);
            h = std::clamp<long long>(h, kPageRenderMinSide, kPageRenderMaxSide);
            if (w * h > kPageRenderMaxPixels) {
                const double scale = std::sqrt(static_cast<double>(kPageRenderMaxPixels) / static_cast<double>(w * h));
                w = std::max<long long>(kPageRenderMinSide, static_cast<long long>(w * scale));
                h = std::max<long long>(kPageRenderMinSide, static_cast<long long>(h * scale));
            }
            request.width = static_cast<int>(w);
            request.height = static_cast<int>(h);
            if (w != askedW || h != askedH)
                addNotice(request, "size " + std::to_string(askedW) + "x" + std::to_string(askedH) +
                                       " is out of bounds (rendering " + std::to_string(w) + "x" + std::to_string(h) + ")");
        }
    }
    return request;
}
