// tuning_words.h — the words of a tuning the player will skip, and the key each one meant.
//
// A word of a key macro that is neither a header field, a key name, a control word nor a
// number names nothing: the player skips it at the cost of one frame, and the show goes on
// (macro_player.h). That is almost always a slip — "Enter" for "enter", "\" for "bslash" —
// that changes the show without a sign, so every door a tuning comes in by tells the user
// which words it skips, each once, by this one rule: the page in its notice, the command
// line on standard error.
#pragma once

#include <string>
#include <vector>

struct SkippedTuningWord {
    std::string word;   // as the player reads it (8-bit, as it came)
    std::string meant;  // the key name it was probably meant to be; "" when none is close
};

struct TuningWordCheck {
    bool empty = false;                      // no word at all: the show plays without a tuning
    std::vector<SkippedTuningWord> skipped;  // in the order they first come, each once
};

// Reads `text` (8-bit) as the player will: the header fields in their order, then the
// macro's words. Uses the key-name tables and the macro player's own reading of words, and
// leaves both at their start values.
TuningWordCheck checkTuningWords(const std::string& text);

// The key name a word that names none probably meant: the key of a punctuation character
// (for \ it is "bslash"), or the names that differ only in case ("Enter": "enter"; "ESC":
// "Esc or esc"); "" when none is close. Needs the key-name tables as the input set-up
// leaves them.
std::string keyNameSuggestion(const std::string& word);
