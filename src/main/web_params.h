// web_params.h — what the page's address asks for, read and bounded once, before a run.
//
//   index.html                                   the live show at the page's size
//   index.html?tuning=TEXT                       the live show playing that tuning
//   index.html?tuning=TEXT&size=WxH&frames=N     render mode: N frame steps at W x H on a
//                                                virtual clock, headless-style, the last
//                                                frame shown with its checksum
//
// The values come from the address bar, so none is trusted: the tuning is only ever text
// for the tuning parser, and it is played only when every word of it is a header field, a
// key name or a number (a typo would otherwise play a different show without a word);
// sizes and frame counts are bounded so that no address can freeze or crash the tab.
// Every problem becomes part of a one-line notice, and the page falls back to what still
// makes sense: the default show, the default size, or the live show.
#pragma once

#include <optional>
#include <string>

constexpr int kPageRenderMinSide = 16;
constexpr int kPageRenderMaxSide = 4096;
constexpr long long kPageRenderMaxPixels = 3840LL * 2160;  // 4K: about 32 MiB per picture
constexpr int kPageRenderMaxFrames = 20000;
constexpr int kPageRenderDefaultWidth = 640, kPageRenderDefaultHeight = 480;

struct PageRequest {
    bool render = false;
    int width = kPageRenderDefaultWidth, height = kPageRenderDefaultHeight;
    int frames = 0;
    bool hasTuning = false;
    std::string tuning;   // 8-bit text, as the tuning parser reads it
    std::string notice;   // one line; empty when everything was taken as given
};

// The raw values of the address's parameters (UTF-8), each absent or present.
PageRequest readPageRequest(const std::optional<std::string>& tuning, const std::optional<std::string>& size,
                            const std::optional<std::string>& frames);

// Whether `text` (8-bit) can be played as a tuning; else a short reason. Uses the key-name
// tables and the macro player's own reading of words, and leaves both at their start values.
bool checkTuningText(const std::string& text, std::string& problem);

// UTF-8 to the 8-bit text of a tuning: false when a character is beyond the first 256.
bool latin1FromUtf8(const std::string& utf8, std::string& out, std::string& problem);
