// web_params.cpp — reading and bounding the page's parameters.
#include "main/web_params.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "input/key_names.h"
#include "input/macro_player.h"
#include "input/tuning.h"
#include "platform/common/utf8.h"

namespace {

// A word as the notice shows it: control characters spelled out, long words cut.
std::string shown(const std::string& word) {
    std::string out;
    for (const char c : word) {
        if (out.size() >= 40) return out + "...";
        if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else out += c;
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

// The header fields the tuning parser reads first, in its order: each keyword with its value.
void skipHeader() {
    for (const char* field : {"nameIS", "musicIS"}) {
        const std::size_t start = macro.readPos;
        if (nextToken() && tokenEquals(field)) {
            nextToken();
        } else {
            macro.readPos = start;
        }
    }
    const std::size_t start = macro.readPos;
    if (nextToken() && tokenEquals("randomSEED")) {
        const std::size_t valueStart = macro.readPos;
        if (nextToken() && !macro.tokenIsNumber) macro.readPos = valueStart;  // the macro starts with it
    } else {
        macro.readPos = start;
    }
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
    if (text.find_first_not_of(" \r\n") == std::string::npos) {
        problem = "it is empty";
        return false;
    }
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\r' && c != '\n') || u == 0x7F) {
            problem = "it holds a control character";
            return false;
        }
    }
    resetKeyNames();
    installKeyNameReplacements();
    resetMacroPlayer();
    setMacroText(text.data(), text.size());
    skipHeader();
    bool good = true;
    while (good && nextToken()) {
        if (macro.tokenIsNumber || lookupKeyName(macro.token).code != 0) continue;
        problem = "'" + utf8Shown(macro.token) + "' is not a key name or a number";
        good = false;
    }
    resetMacroPlayer();
    resetKeyNames();
    return good;
}

PageRequest readPageRequest(const std::optional<std::string>& tuning, const std::optional<std::string>& size,
                            const std::optional<std::string>& frames) {
    PageRequest request;
    if (tuning) {
        std::string text, problem;
        if (latin1FromUtf8(*tuning, text, problem) && checkTuningText(text, problem)) {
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
