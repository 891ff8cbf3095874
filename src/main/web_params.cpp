// web_params.cpp — reading and bounding the page's parameters.
#include "main/web_params.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "input/tuning.h"
#include "input/tuning_words.h"
#include "platform/common/tuning_text.h"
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

// What the page says about the words of a tuning that name no key: each once, in the
// order they come, with the name it probably meant.
constexpr std::size_t shownWordCount = 6;

std::string unknownWordsRemark(const std::vector<SkippedTuningWord>& words) {
    std::string line = "words that name no key are skipped, a frame each: ";
    for (std::size_t i = 0; i < words.size() && i < shownWordCount; ++i) {
        if (i > 0) line += ", ";
        line += '\'';
        line += utf8Shown(words[i].word);
        line += '\'';
        const std::string& meant = words[i].meant;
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

bool checkTuningText(const std::string& text, std::string& problem) {
    if (text.size() > embeddedTuningSize) {
        problem = "it is longer than " + std::to_string(embeddedTuningSize) + " characters";
        return false;
    }
    return true;
}

std::string tuningRemarks(const std::string& text) {
    const TuningWordCheck check = checkTuningWords(text);
    if (check.empty) return "the tuning is empty (the show plays without one)";
    if (!check.skipped.empty()) return unknownWordsRemark(check.skipped);
    return "";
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
