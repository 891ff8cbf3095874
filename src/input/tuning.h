// tuning.h — where the tuning (preset) of a run comes from, and its header fields.
//
// A tuning is a key macro with optional leading fields, recognised only in this order and
// only as whole tokens:   [nameIS NAME] [musicIS FILE] [randomSEED N] macro...
// The seed makes the show reproducible (-1, or a missing/non-numeric seed: the clock).
//
// Sources, chosen once per run by loadPreset() on the worker thread (the random
// generator is per thread, so the seed must be set there):
//  1. a text supplied from outside with setTuningText (the Linux program's --tuning FILE),
//  2. else the 16384-byte embedded block, unless it holds exactly "PlayBuffer",
//  3. else the clipboard, whose first token must be the program's module name.
// The block and the supplied text are played the same way (no module-name token).
#pragma once

#include <cstddef>
#include <string>

constexpr std::size_t embeddedTuningSize = 16384;

// Initialised data, so that a copy of the executable can carry another tuning without a
// rebuild. Zero-terminated unless the writer filled it to the last byte; read only within
// its size either way.
extern char embeddedTuning[embeddedTuningSize];
extern const char shippedTuning[];  // "randomSEED 34664 Qo Qo Qo Qo"

struct TuningSource {
    std::string playedText;    // the clipboard or supplied copy being played (owned)
    std::string suppliedText;  // given by setTuningText, used by the next loadPreset
    bool hasSuppliedText;
    char musicName[256];       // the musicIS field, at most 255 characters, "" when none
    void (*startHint)();       // shows the start hint ("start_f1"); may be empty
};

extern TuningSource tuning;

void resetTuning();            // shipped block, nothing supplied, no music, no hint

bool embeddedTuningIsEmpty();  // the block holds exactly "PlayBuffer"

void setTuningText(const std::string& text);  // play this text in the next run

// Plays `text` now, exactly as the embedded block is played: clears hiddenPlayback, reads
// the header fields (seeding the calling thread's generator) and leaves the macro playing.
bool loadTuningText(const std::string& text);

// Once in the process set-up: picks the source, reads its header, shows the start hint
// and launches the tuning's music (data_folders.h).
void loadPreset();

// The header fields at the read position: name, music, seed (in that order).
void readPresetFields();

// The whole text of the playing tuning, header included (a REPEAT hands it to the next
// process this way). 1 when a non-empty text was written.
int copyTuningToClipboard();
