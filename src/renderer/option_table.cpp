// option_table.cpp — the options' table and the --help text made from it.
#include "renderer/option_table.h"

namespace {

// The forms of a run, before the list of options.
constexpr const char* kUsageLines =
    "usage: glimmerset [--window] [SETTINGS] [/s | /p HANDLE | /c]\n"
    "       glimmerset --root | --window-id ID [SETTINGS]     (XScreenSaver hack)\n"
    "       glimmerset --wayland-saver [--output NAME] [SETTINGS]  (Wayland screen saver)\n"
    "       glimmerset --idle SECONDS [--output NAME] [SETTINGS]  (starts it when idle)\n"
    "       glimmerset --render OUT.png [--record OUT.y4m] --size WxH --frames N [SETTINGS]\n"
    "       glimmerset --record OUT.y4m --size WxH --frames N [SETTINGS]\n"
    "       glimmerset --checksum --size WxH --frames N [SETTINGS]\n"
    "       glimmerset --help | --version\n";

// After the list: the Windows-style arguments, which are no options of this table.
constexpr const char* kUsageEnd =
    "After the options may come one of the screen saver's arguments as Windows gives them:\n"
    "/s (the show), /p ID (into the X window ID) or /c (the settings window). Any other\n"
    "word is refused.\n";

// With the two-space indent, help texts start after 20 characters. The longest labels, such as
// "--render OUT.png", take 16 of the 18.
constexpr std::size_t kLabelWidth = 18;  // the column the help text starts in, less its indent

}  // namespace

// Rows print in this order and buildUsageText reacts to each change of group, so the rows of one
// group must stay together, with Mode first. A non-null argument makes the parser take the next
// word as the value, and each row also needs its own branch in parseLinuxOptions. The ranges in
// the help texts are written by hand while the parser checks against constants, so a changed limit
// has to be changed in both places.
const OptionSpec kOptions[] = {
    {"--window", nullptr, false, nullptr, nullptr, OptionGroup::Mode,
     "show the saver in a 1024x768 window instead of full screen"},
    {"--root", "-root", false, nullptr, nullptr, OptionGroup::Mode, "draw into the root window (XScreenSaver hack)"},
    {"--window-id", "-window-id", false, "ID", nullptr, OptionGroup::Mode,
     "draw into the X window ID, decimal or 0x hex (XScreenSaver hack);\n"
     "XSCREENSAVER_WINDOW in the environment wins over both"},
    {"--wayland-saver", nullptr, false, nullptr, nullptr, OptionGroup::Mode,
     "the screen saver on every output of a Wayland session (layer shell,\n"
     "or full-screen windows where there is none, as on GNOME);\n"
     "any key, button, wheel or pointer motion ends it"},
    {"--idle", nullptr, false, "SECONDS", nullptr, OptionGroup::Mode,
     "watch the Wayland session and start the saver once it has been idle\n"
     "that long (1..86400); it ends on SIGTERM (the glimmerset.service\n"
     "systemd user unit runs it)"},
    {"--output", nullptr, false, "NAME", nullptr, OptionGroup::Mode,
     "the one output the Wayland saver shows the show on, the others black\n"
     "(default: every output)"},
    {"--render", nullptr, false, "OUT.png", nullptr, OptionGroup::Mode,
     "render without a window and write the last frame as PNG\n"
     "('-' is standard output)"},
    {"--record", nullptr, false, "OUT.y4m", nullptr, OptionGroup::Mode,
     "render without a window and write every frame as YUV4MPEG2\n"
     "(4:2:0, BT.601 limited range; '-' is standard output)"},
    {"--checksum", nullptr, false, nullptr, nullptr, OptionGroup::Mode,
     "render without a window and print the last frame's checksum\n"
     "(FNV-1a 64 of its RGB bytes, rows from the top; with --render too)"},
    {"--size", nullptr, false, "WxH", nullptr, OptionGroup::Mode,
     "picture size for --render, --record and --checksum\n"
     "(16..16384 each way)"},
    {"--frames", nullptr, false, "N", nullptr, OptionGroup::Mode,
     "frame steps to run for them (1..10000000); from 200 on, a progress bar\n"
     "with the time taken and the time left, when stderr is a terminal"},
    {"--tuning", nullptr, false, "FILE", nullptr, OptionGroup::Setting,
     "play this tuning (seed and key macro) instead of the built-in one"},
    {"--seed", nullptr, false, "S", nullptr, OptionGroup::Setting,
     "seed of the random generator (0..4294967295), wins over the tuning's"},
    {"--fps-target", nullptr, false, "N", nullptr, OptionGroup::Setting,
     "frame rate the pacing aims at, 15..40 (default 25)"},
    {"--quality", nullptr, false, "Q", "low|auto|high", OptionGroup::Setting,
     "render quality: low (half resolution), auto (default) or high"},
    {"--palette", nullptr, false, "N", nullptr, OptionGroup::Setting, "palette to start with, 1..28 (default 1)"},
    {"--threads", nullptr, false, "N", nullptr, OptionGroup::Setting,
     "render threads, 1..64 (default: as many as the frames need, one per\n"
     "core with --render, --record, --checksum; 1 draws on one thread)"},
    {"--on-battery", nullptr, false, "M", "lighter|black|same", OptionGroup::Setting,
     "on battery or in power-saver mode: lighter (default: 15 frames a\n"
     "second at half resolution), black (nothing drawn) or same"},
    {"--verbose", "-v", true, nullptr, nullptr, OptionGroup::Setting,
     "a line on stderr at each decision: the idle source, the outputs and\n"
     "their scale, the present path, the render threads, the power state,\n"
     "why a saver ended"},
    {"--help", "-h", true, nullptr, nullptr, OptionGroup::Info, "this text"},
    {"--version", nullptr, false, nullptr, nullptr, OptionGroup::Info, "the program's version"},
};
// The header declares the array without a length, so the count is computed here, where the
// initialiser gives the array its size.
const std::size_t kOptionCount = sizeof kOptions / sizeof kOptions[0];

// Compares whole words, case included, so "--size=640x480" matches nothing. The first match wins,
// which means a spelling must not occur in two rows. The result points into the static table: it
// stays valid for the whole run and is not the caller's to free.
const OptionSpec* findOption(const std::string& spelling) {
    for (const OptionSpec& option : kOptions)
        if (spelling == option.name || (option.alias != nullptr && spelling == option.alias)) return &option;
    return nullptr;
}

namespace {

// Joins the usage forms, one entry per table row and the closing paragraph, in that order.
std::string buildUsageText() {
    std::string text = kUsageLines;
    // Starting with Mode means the first rows count as no change of group and get no heading.
    OptionGroup group = OptionGroup::Mode;
    text += "\n";
    for (const OptionSpec& option : kOptions) {
        if (option.group != group) {
            // Entering Setting prints a title; the change to Info gives just a blank line.
            text += option.group == OptionGroup::Setting ? "SETTINGS:\n" : "\n";
            group = option.group;
        }
        std::string label = option.name;
        if (option.argument != nullptr) label += std::string(" ") + option.argument;
        // A row with helpShowsAlias set must have an alias: adding a null pointer to a string is
        // undefined.
        if (option.helpShowsAlias) label += std::string(", ") + option.alias;
        // "--seed S" has 8 characters and gets 10 spaces. A label of 18 or more gets one space
        // instead, so resize never cuts it and it never runs into its help text.
        label.resize(kLabelWidth > label.size() ? kLabelWidth : label.size() + 1, ' ');
        // Continuation lines need the label width plus the two spaces put before each label, or
        // they would not line up under the first.
        const std::string indent(kLabelWidth + 2, ' ');
        text += "  " + label;
        // A newline in the help text becomes a newline and the indent; other characters are copied
        // as they are.
        for (const char* c = option.help; *c != '\0'; ++c) text += *c == '\n' ? "\n" + indent : std::string(1, *c);
        text += "\n";
    }
    return text + "\n" + kUsageEnd;
}

}  // namespace

const std::string& optionUsageText() {
    // Built on the first call. usageText hands out a pointer into this string, so it has to stay
    // static and unchanged.
    static const std::string text = buildUsageText();  // constant text, made once
    return text;
}
