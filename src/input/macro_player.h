// macro_player.h — the key-macro player: one key event or one waiting frame per frame.
//
// A macro is 8-bit text: words that name keys (key_names.h) and numbers that wait frames.
// Tokens are separated by spaces or carriage returns; a line feed right after one of them
// goes with it, so CR-LF and space-LF line ends separate tokens but a bare line feed is a
// token character. A token is at most 1023 characters; longer runs are cut.
//
// The text is never trusted: it is read only up to its first zero byte or the end of its
// storage, whichever comes first, and nothing it holds can make the player allocate,
// overrun or overflow.
//
// Per frame (the frame step): macroStep() once, after the exit and pause checks and
// before the commands. While it plays, the held-key poll must not run (macroIsPlaying).
// A step takes over the input frame: it clears the flags, then defers the viewer's key
// events to the end of the frame. After the step, `macro.stepEvent` tells what it did.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/key_names.h"

struct MacroStepEvent {
    int code;                 // key pressed or released this frame, 0 when none
    int isRelease;
    ControlWord controlWord;  // HIDE, SHOW, REPEAT or EXIT when the event is one of them
};

struct MacroPlayer {
    const char* macroText;     // text being read; not owned (nullptr: none)
    std::size_t macroLength;   // readable bytes: up to the first zero or the storage's end
    const char* macroPlaying;  // the same pointer while a macro plays, else nullptr
    std::size_t readPos;       // next byte to read
    std::size_t tokenStart;    // where the last nextToken began (to put a token back)
    char token[1024];          // the current token, zero-terminated
    int tokenLength;
    int tokenIsNumber;
    std::int64_t tokenNumber;
    std::int64_t delayLeft;    // frames still to wait; negative waits for ever
    int stopRequested;         // stop at the next step; stays 1 for the frame it ended in
    char separator;            // ' '
    int numbersAreDelays;      // 1: number tokens wait (fixed)
    MacroStepEvent stepEvent;  // what the last macroStep did
};

extern MacroPlayer macro;

void resetMacroPlayer();       // start values: no text, nothing playing

// Points the player at a text of at most `capacity` bytes and reads from its start. The
// caller decides whether it plays (macroPlaying).
void setMacroText(const char* text, std::size_t capacity);

// Reads the next token into `token` and classifies it. 0 at the end of the text (the read
// position then goes back to the start).
int nextToken();
bool tokenEquals(const char* word);
bool macroIsPlaying();
void dropMacro();  // the run starts without its tuning (Break held at start-up)

// One frame of the player. 1: the frame was consumed (a key event, a wait or a word that
// names nothing); 0: nothing plays, or it has just ended (then stopRequested is 1).
int macroStep();

