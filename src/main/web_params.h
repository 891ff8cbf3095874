// web_params.h — what the page's address asks for, read and bounded once, before a run.
//
//   index.html                                   the live show at the page's size
//   index.html?tuning=TEXT                       the live show playing that tuning
//   index.html?tuning=TEXT&size=WxH&frames=N     render mode: N frame steps at W x H on a
//                                                virtual clock, headless-style, the last
//                                                frame shown with its checksum
//
// The values come from the address bar, so none is trusted: the tuning is only ever text
// for the tuning parser, read as every text from outside is (outsideTuningText: line feeds
// and tabs separate words, a byte-order mark is dropped). It plays as the desktop plays the
// same text from a file — a word that names no key is skipped at the cost of one frame —
// and the notice names such words, with the key name meant where one is close (a typo
// would otherwise change the show without a word). Only what the desktop cannot play
// either is refused: a character beyond the first 256, or more than 16384 characters.
// Sizes and frame counts are bounded so that no address can freeze or crash the tab.
// Every problem becomes part of a one-line notice, and the page falls back to what still
// makes sense: the default show, the default size, or the live show.
#pragma once

#include <optional>
#include <string>

#include "input/tuning_words.h"  // keyNameSuggestion, the page's and the command line's one rule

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

// Whether `text` (8-bit) can be played as a tuning at all; else a short reason (it is too long).
bool checkTuningText(const std::string& text, std::string& problem);

// What the notice says about a playable tuning `text` (8-bit): the words the player skips
// (tuning_words.h), each once, with the name meant where one is close, or that it is empty;
// "" when every word is a header field, a key name or a number.
std::string tuningRemarks(const std::string& text);

// UTF-8 to the 8-bit text of a tuning: false when a character is beyond the first 256.
bool latin1FromUtf8(const std::string& utf8, std::string& out, std::string& problem);
