// tuning_text.h — a tuning text that comes from outside the program, read one way.
//
// The player's word rules (macro_player.h) are those of the embedded block and the Windows
// clipboard: a space or a carriage return ends a word, and a line feed only goes with one
// of them. Texts written by hand elsewhere — a file saved on Linux, the Linux or browser
// clipboard, the page's `tuning` parameter — end their lines with a bare line feed and may
// use tabs, so every such door reads its text through outsideTuningText() once, where it
// enters: a line feed or a tab becomes a space, and a UTF-8 byte-order mark at the very
// start is dropped. Everything else is kept byte for byte, so a text that already follows
// the player's rules plays exactly as before. The embedded block and the Windows clipboard
// do not go through it.
#pragma once

#include <string>
#include <string_view>

std::string outsideTuningText(std::string_view raw);
