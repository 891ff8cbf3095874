// key_table.cpp — the viewer's keys and what they do, for the documents (key_table.h).
#include "controls/key_table.h"

const char* const kKeyHelpIntro =
    "Press [F1] for the help panel; it names the keys of this table but the arrows and [Insert], "
    "[1] to [4], [Home] and [End], and [Break]. Commands act when the key is released; motions act "
    "while it is held. No key acts while [Shift], [Ctrl] or [Alt] is held (a flight or turn already "
    "under way coasts on as if its key had been let go).";

const KeyHelpRow kKeyHelpRows[] = {
    {"[Esc], or a click on the close box (top right, while the mouse moves)", "exit",
     "leave full screen, and the show starts again"},
    {"[F1]", "help panel for ten seconds ([F1] again hides it)", nullptr},
    {"[F2]", "information mode: each change shows its label and value for two seconds", nullptr},
    {"[Space]",
     "pause; releasing a key plays on, except the motion keys ([W], [A], [S], [D], the arrows, [Page Up], "
     "[Page Down], [+] and [−]) and [Shift], [Ctrl] and [Alt]; [Esc] ends the run",
     nullptr},
    {"[W], [S] / [Q]", "fly forward, back / reset", nullptr},
    {"[A], [D] / [X]", "rotate / free rotation (the turn keeps its rate)", nullptr},
    {"[Page Down], [Page Up] / [Delete]", "zoom out, in / reset", nullptr},
    {"Arrows / [Insert]", "shift the picture centre / reset", nullptr},
    {"['] (quote), [Enter]", "previous, next of 28 palettes", nullptr},
    {"[\\], [/]", "alternative palette family, extra colours", nullptr},
    {"[−], [+]", "particle intensity", nullptr},
    {"[V], [B]", "less, more bold", nullptr},
    {"[F], [G] / [H], [J]", "ghost trails shorter, longer / echo interval", nullptr},
    {"[K] / [L], [;] / [M] / [,] (comma), [.] (full stop)", "kaleidoscope / its view / multiscope (with trails) / its depth",
     nullptr},
    {"[F5], [F6] / [F7], [F8] / [F9]", "image narrower, wider / lower, higher / full or largest square", nullptr},
    {"[5], [6]", "render quality: low, automatic, high", nullptr},
    {"[7], [8] / [9], [0]", "render speed mode / target frame rate 15 to 40", nullptr},
    {"[1], [2] / [3], [4]", "speed / hardness of all motion keys", nullptr},
    {"[Home], [End]", "mark a stretch (hide message)", nullptr},
    {"[Break] (Pause)", "stop a playing tuning and take all controls", nullptr},
};
const std::size_t kKeyHelpRowCount = sizeof kKeyHelpRows / sizeof kKeyHelpRows[0];
