// options.cpp — parsing the Linux options.
#include "renderer/options.h"

#include "renderer/option_table.h"
#include "platform/common/output_file.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "controls/start_settings.h"
#include "particles/palettes.h"
#include "shell/render_pool.h"
#include "show/process_main.h"

namespace {

// Turns the command line into a LinuxOptions and carries the result into the program's start
// state. parseLinuxOptions reads the words from left to right, then checks the combinations once
// the whole line is known; the first problem fills `error` and ends the parse. The later functions
// expect options that passed it: chooseHackWindow picks the X window to draw into, and
// applyStartOptions writes the global start settings. startOptionArguments goes the other way and
// spells the settings as words the parser accepts again.
constexpr int maxSide = 16384;
constexpr int maxFrames = 10000000;
constexpr int minFpsTarget = 15, maxFpsTarget = 40;  // the pacing's own limits
constexpr int maxIdleSeconds = 86400;  // a day: a longer wait is a typing mistake, not a wish

// Takes digits alone, so signs, spaces and an empty text are refused, while "007" gives 7. Twelve
// digits at most stay far inside a long long, so strtoll cannot overflow and errno needs no check.
// `value` is written even when the range test then fails.
bool parseInt(const std::string& text, long long low, long long high, long long& value) {
    if (text.empty() || text.size() > 12) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::strtoll(text.c_str(), nullptr, 10);
    return value >= low && value <= high;
}

// Splits at the first x of either case: "1920x1080" gives 1920 and 1080, while "1920x1080x2" fails
// because "1080x2" is no number. Both sides are checked before w and h are written, so a refused
// text leaves them alone.
bool parseSize(const std::string& text, int& w, int& h) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    long long a = 0, b = 0;
    if (!parseInt(text.substr(0, x), 16, maxSide, a) || !parseInt(text.substr(x + 1), 16, maxSide, b)) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// The single-dash spellings older XScreenSaver configurations use, and -h and -v, which
// most programs take for help and for a talkative run: the table's aliases.
std::string canonicalName(const std::string& a) {
    const OptionSpec* option = findOption(a);
    // An unknown word comes back unchanged, so the caller can still sort it into a Windows-style
    // argument, a stray word or an unknown option.
    return option != nullptr ? option->name : a;
}

// A long name of the table, as the hint a mistyped one gets offers it.
bool knownOption(const std::string& name) {
    const OptionSpec* option = findOption(name);
    // findOption also matches aliases; comparing with the name keeps those out of the hint.
    return option != nullptr && name == option->name;
}

// Lowers the letters of `text` alone, so `suffix` must be given in lower case. For "OUT.PNG" and
// ".png" the comparison starts at index 3. The cast to unsigned char is needed because tolower is
// undefined for negative values.
bool endsWithIgnoringCase(const std::string& text, const char* suffix) {
    const std::size_t n = std::char_traits<char>::length(suffix);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i]) return false;
    return true;
}

// The arguments Windows gives a screen saver: /s, /p HANDLE, /c and /c:HANDLE, in any case.
bool windowsStyleArgument(const std::string& a) {
    if (a.size() < 2 || a[0] != '/') return false;
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(a[1])));
    if (a.size() == 2) return letter == 's' || letter == 'p' || letter == 'c';
    // The colon form exists for c alone and needs something after it: "/c:5" passes, "/c:" and
    // "/p:5" do not. A path such as "/tmp/a.png" fails here and is handled as a stray word.
    return letter == 'c' && a[2] == ':' && a.size() > 3;
}

// A word that is neither an option nor an option's value. On Windows anything else opens
// the settings window, but here that turned every typing mistake into a mystery: it is
// refused, with the option the word most likely belongs to.
std::string strayWordError(const std::string& word) {
    // A lone "-" is no option; it goes on to the tests below and ends as an unknown argument.
    if (word.size() > 1 && word[0] == '-') {
        // "-frames" becomes "--frames", which the table knows, so the message can suggest it.
        const std::string doubled = "-" + word;
        if (knownOption(doubled)) return "unknown option '" + word + "' (did you mean " + doubled + "?)";
        return "unknown option '" + word + "' (try --help)";
    }
    // The two extensions are tested before the search for a dot or slash, since "out.png" contains
    // a dot too and would otherwise be taken for a tuning file.
    const char* option = endsWithIgnoringCase(word, ".png")   ? "--render"
                         : endsWithIgnoringCase(word, ".y4m") ? "--record"
                         : word.find_first_of("./") != std::string::npos ? "--tuning"
                                                                         : nullptr;
    if (option == nullptr) return "unknown argument '" + word + "' (try --help)";
    return "unknown argument '" + word + "' (did you mean " + option + " " + word + "?)";
}

// The extension a name ends in, from its last dot after the last slash, lower case; ""
// for none (a dot that starts the name opens no extension).
std::string extensionOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    // Comparing with the start of the name handles two cases: in "a.b/file" the last dot belongs
    // to the directory, and in "dir/.y4m" it opens the name. Both give "".
    if (dot == std::string::npos || dot <= start) return "";
    std::string extension = path.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

}  // namespace

// The pointer stays valid because optionUsageText returns a reference to a static string.
const char* usageText() { return optionUsageText().c_str(); }

// Reads hex after 0x and decimal otherwise: "0x1a00007" gives 27262983, while "1a00007" is
// refused. A bare "0x" is too short to count as hex and fails on its x. Zero is refused as well,
// and `id` is written only on success.
bool parseWindowId(const std::string& text, unsigned long& id) {
    if (text.empty() || text.size() > 12) return false;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    for (char c : digits) {
        const bool decimal = c >= '0' && c <= '9';
        const bool hexDigit = decimal || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!(hex ? hexDigit : decimal)) return false;
    }
    // strtoull sets errno on overflow but never clears it, so an older error would otherwise look
    // like a failure here.
    errno = 0;
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    if (errno != 0 || value == 0 || value > 0xFFFFFFFFull) return false;  // X ids are 32-bit words
    id = static_cast<unsigned long>(value);
    return true;
}

// Parsing starts at index 0, so the program's own name must not be in `args`. `out` is filled as
// the words are read and is not reset first: after a false return it may hold part of the line.
// When an option with a value is repeated, the last value wins.
bool parseLinuxOptions(const std::vector<std::string>& args, LinuxOptions& out, std::string& error) {
    bool sizeGiven = false, framesGiven = false;
    std::size_t i = 0;
    // Moves i onto the value, so the loop's own step then goes past it. The next word is taken as
    // it stands, dash or not, which is how "-" reaches --render and --record as standard output.
    auto value = [&](const std::string& name, std::string& v) {
        if (i + 1 >= args.size()) {
            error = name + " needs a value";
            return false;
        }
        v = args[++i];
        return true;
    };
    // A whole number option: its value must lie in low .. high.
    auto number = [&](const std::string& name, const std::string& v, long long low, long long high, long long& n) {
        if (parseInt(v, low, high, n)) return true;
        error = name + " wants a number from " + std::to_string(low) + " to " + std::to_string(high) + ", not '" + v + "'";
        return false;
    };
    for (; i < args.size(); ++i) {
        // Aliases are replaced here, so the chain below compares long names alone; messages quote
        // args[i] to show what was typed.
        const std::string a = canonicalName(args[i]);
        // This test must come before the next one, which would refuse "/s" as a stray word.
        if (windowsStyleArgument(a)) break;  // the Windows-style arguments end the line
        if (a.rfind("--", 0) != 0) {
            error = strayWordError(args[i]);
            return false;
        }
        const OptionSpec* option = findOption(a);
        if (option == nullptr) {
            error = "unknown option '" + args[i] + "' (try --help)";
            return false;
        }
        // The table says which options take a value; it is taken here, once for them all.
        std::string v;
        if (option->argument != nullptr && !value(a, v)) return false;
        if (a == "--window") {
            out.window = true;
        } else if (a == "--help") {
            // The loop goes on after --help and --version, so a mistake later in the line is still
            // an error.
            out.help = true;
        } else if (a == "--version") {
            out.version = true;
        } else if (a == "--verbose") {
            out.verbose = true;
        } else if (a == "--root") {
            out.root = true;
        } else if (a == "--window-id") {
            if (!parseWindowId(v, out.windowId)) {
                error = "--window-id wants an X window id (decimal or 0x hex), not '" + v + "'";
                return false;
            }
            out.haveWindowId = true;
        } else if (a == "--wayland-saver") {
            out.waylandSaver = true;
        } else if (a == "--idle") {
            long long n = 0;
            // The lower limit of 1 matters: the checks below read an idleSeconds of 0 as no
            // --idle.
            if (!parseInt(v, 1, maxIdleSeconds, n)) {
                error = "--idle wants a whole number of seconds from 1 to " + std::to_string(maxIdleSeconds) +
                        ", not '" + v + "'";
                return false;
            }
            out.idleSeconds = static_cast<int>(n);
        } else if (a == "--output") {
            // An empty name would look like no --output at all in the checks below.
            if (v.empty()) {
                error = "--output needs an output name";
                return false;
            }
            out.outputName = v;
        } else if (a == "--checksum") {
            out.checksum = true;
        } else if (a == "--render" || a == "--record") {
            if (v.empty()) {
                error = a + " needs a file name";
                return false;
            }
            if (a == "--render") {
                out.render = true;
                out.renderOut = v;
            } else {
                out.recordOut = v;
            }
        } else if (a == "--size") {
            if (!parseSize(v, out.width, out.height)) {
                error = "--size wants WxH with each side from 16 to 16384, not '" + v + "'";
                return false;
            }
            sizeGiven = true;
        } else if (a == "--frames") {
            long long n = 0;
            if (!number(a, v, 1, maxFrames, n)) return false;
            out.frames = static_cast<int>(n);
            framesGiven = true;
        } else if (a == "--tuning") {
            if (v.empty()) {
                error = "--tuning needs a file name";
                return false;
            }
            out.tuningFile = v;
        } else if (a == "--seed") {
            long long n = 0;
            if (!number(a, v, 0, 4294967295LL, n)) return false;
            out.seed = static_cast<unsigned>(n);
            // 0 is a valid seed, so a separate flag has to tell whether one was given.
            out.haveSeed = true;
        } else if (a == "--fps-target") {
            long long n = 0;
            if (!number(a, v, minFpsTarget, maxFpsTarget, n)) return false;
            out.fpsTarget = static_cast<int>(n);
        } else if (a == "--quality") {
            if (v == "low") out.quality = -1;
            else if (v == "auto") out.quality = 0;
            else if (v == "high") out.quality = 1;
            else {
                error = "--quality wants low, auto or high, not '" + v + "'";
                return false;
            }
        } else if (a == "--on-battery") {
            if (v == "lighter") out.onBattery = BatteryShow::Lighter;
            else if (v == "black") out.onBattery = BatteryShow::Black;
            else if (v == "same") out.onBattery = BatteryShow::Same;
            else {
                error = "--on-battery wants lighter, black or same, not '" + v + "'";
                return false;
            }
        } else if (a == "--palette") {
            long long n = 0;
            if (!number(a, v, 1, kPaletteCount, n)) return false;
            // Kept counting from 1 as typed, which leaves 0 free for "not given";
            // applyStartOptions subtracts the 1.
            out.palette = static_cast<int>(n);
        } else if (a == "--threads") {
            long long n = 0;
            if (!number(a, v, 1, kMaxRenderThreads, n)) return false;
            out.threads = static_cast<int>(n);
        } else {
            // An option of the table this chain does not read (the unit tests catch it).
            error = "unknown option '" + args[i] + "' (try --help)";
            return false;
        }
    }
    // If no Windows-style argument stopped the loop, i equals args.size() and `rest` is empty;
    // otherwise `rest` starts with that argument.
    out.rest.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    // One of them, and /p with its window: nothing may follow, an option no more than a word.
    const std::size_t taken = out.rest.empty() ? 0 : (out.rest[0] == "/p" || out.rest[0] == "/P") ? 2 : 1;
    // "/p 123 x" takes two words and fails on "x"; "/c:55 x" takes one. A "/p" without its window
    // passes this test and is left to chooseHackWindow.
    if (out.rest.size() > taken) {
        std::string form = out.rest[0];
        if (taken == 2) form += " " + out.rest[1];
        error = "unexpected argument '" + out.rest[taken] + "' after " + form;
        if (out.rest[taken].rfind('-', 0) == 0) error += " (options come before " + out.rest[0] + ")";
        return false;
    }
    const bool hack = out.root || out.haveWindowId;
    // The combination checks wait until every word is read, so the order of the options does not
    // matter. The two flags tell whether --size and --frames were really typed.
    if (out.headless() && (!sizeGiven || !framesGiven)) {
        error = std::string(out.headlessOption()) + " needs --size WxH and --frames N";
        return false;
    }
    // Refused rather than ignored, so nobody takes a picture size for a window size.
    if (!out.headless() && (sizeGiven || framesGiven)) {
        error = "--size and --frames only go with --render, --record or --checksum";
        return false;
    }
    if (out.headless() && out.window) {
        error = std::string("--window and ") + out.headlessOption() + " do not go together";
        return false;
    }
    if (hack && (out.window || out.headless())) {
        error = std::string(out.root ? "--root" : "--window-id") + " does not go with " +
                (out.window ? "--window" : out.headlessOption());
        return false;
    }
    if (out.waylandSaver && (hack || out.window || out.headless())) {
        error = std::string("--wayland-saver does not go with ") +
                (hack ? (out.root ? "--root" : "--window-id") : out.window ? "--window" : out.headlessOption());
        return false;
    }
    // The watcher starts the saver itself: another run mode beside it means nothing.
    if (out.idleSeconds > 0 && (out.waylandSaver || hack || out.window || out.headless())) {
        error = std::string("--idle does not go with ") +
                (out.waylandSaver ? "--wayland-saver (it starts the saver itself)"
                 : hack           ? (out.root ? "--root" : "--window-id")
                 : out.window     ? "--window"
                                  : out.headlessOption());
        return false;
    }
    // --idle is accepted beside --output because the saver it starts is the Wayland one.
    if (!out.outputName.empty() && !out.waylandSaver && out.idleSeconds == 0) {
        error = "--output only goes with --wayland-saver or --idle";
        return false;
    }
    if ((out.waylandSaver || out.idleSeconds > 0) && !out.rest.empty()) {
        error = "unexpected argument '" + out.rest.front() + "' after the Wayland saver's options";
        return false;
    }
    // The checksum is printed to standard output, so a picture or video sent there would be mixed
    // with it.
    if (out.checksum && (out.recordOut == "-" || (out.render && out.renderOut == "-"))) {
        error = std::string("--checksum and ") + (out.recordOut == "-" ? "--record" : "--render") +
                " - would both write to standard output";
        return false;
    }
    // Comparing the strings would miss two spellings of one file, hence sameOutputFile. The
    // message gives one name if the spellings are equal and both if they differ.
    if (out.render && !out.recordOut.empty() && sameOutputFile(out.renderOut, out.recordOut)) {
        error = "--render and --record name the same " +
                (out.renderOut == out.recordOut ? (out.recordOut == "-" ? std::string("standard output")
                                                                         : "file '" + out.recordOut + "'")
                                                : "file ('" + out.renderOut + "' and '" + out.recordOut + "')");
        return false;
    }
    if (out.headless() && !out.rest.empty()) {
        error = std::string(out.headlessOption()) + " does not go with " + out.rest.front() +
                " (the screen saver's arguments start a window)";
        return false;
    }
    // The hack's window is already settled by its own options; a /p would name a second one.
    if (hack && !out.rest.empty()) {
        error = "unexpected argument '" + out.rest.front() + "' after the hack's options";
        return false;
    }
    return true;
}

// Compares extensions in lower case and warns without refusing anything. A name without an
// extension, "-" included, gives no warning. recordOut needs no flag beside it, since an unused
// one is empty and has no extension either.
std::vector<std::string> outputNameWarnings(const LinuxOptions& options) {
    std::vector<std::string> warnings;
    if (options.render && !extensionOf(options.renderOut).empty() && extensionOf(options.renderOut) != ".png")
        warnings.push_back("'" + options.renderOut + "' will hold a PNG picture, whatever its name says" +
                           (extensionOf(options.renderOut) == ".y4m" ? " (--record writes the video)" : ""));
    if (!extensionOf(options.recordOut).empty() && extensionOf(options.recordOut) != ".y4m")
        warnings.push_back("'" + options.recordOut + "' will hold a YUV4MPEG2 video, whatever its name says" +
                           (extensionOf(options.recordOut) == ".png" ? " (--render writes the picture)" : ""));
    return warnings;
}

// Tries the sources by rank: the environment, then --window-id, then /p, then --root. A true
// return does not mean a window was found; `out.active` tells that. A malformed id is an error and
// does not fall through to the next source.
bool chooseHackWindow(const LinuxOptions& options, const char* envWindow, HackWindow& out, std::string& error) {
    out = HackWindow{};
    // They draw into no X window (the watcher's saver is a Wayland one).
    if (options.headless() || options.waylandSaver || options.idleSeconds > 0) return true;
    // A variable that is set but empty counts as not set.
    if (envWindow != nullptr && *envWindow != '\0') {
        // Set by the XScreenSaver daemon for the hacks it starts; it names the window to use.
        if (!parseWindowId(envWindow, out.id)) {
            error = std::string("XSCREENSAVER_WINDOW is not a window id: '") + envWindow + "'";
            return false;
        }
        out.active = true;
        return true;
    }
    // A window id wins over --root: the settings program's preview appends -window-id to
    // the configured command, which usually says --root.
    if (options.haveWindowId) {
        out.active = true;
        out.id = options.windowId;
    } else if (!options.rest.empty() && (options.rest[0] == "/p" || options.rest[0] == "/P")) {
        // The screen saver's preview argument: on X11 the show is drawn into that window,
        // as the hack draws into the window the daemon gives it.
        if (options.rest.size() != 2 || !parseWindowId(options.rest[1], out.id)) {
            error = "/p wants one X window id (decimal or 0x hex), as --window-id does";
            return false;
        }
        out.active = true;
    } else if (options.root) {
        out.active = true;
        // No id is known here, so the root flag stands in its place.
        out.root = true;
    }
    return true;
}

// Starts from fresh defaults, so nothing from an earlier call survives, and then overwrites what
// was given. A frame rate or palette of 0 means not given and keeps its default.
void applyStartOptions(const LinuxOptions& options) {
    startSettings = StartSettings{};
    if (options.fpsTarget > 0) startSettings.targetFps = options.fpsTarget;
    startSettings.qualityMode = options.quality;
    // The palette index counts from 0: --palette 1 becomes 0.
    if (options.palette > 0) startSettings.paletteIndex = options.palette - 1;
    // -1 stands for no seed. Widening to long long keeps the largest seed, 4294967295, positive
    // and so distinct from it.
    startSeed = options.haveSeed ? static_cast<long long>(options.seed) : -1;
    renderThreadSetting = options.threads;
    startSettings.batteryShow = options.onBattery;
}

// Writes each option and its value as two words, the form the parser reads, and leaves out
// settings at their defaults. Values are spelled as typed, so the palette still counts from 1. The
// tuning file and the run modes are not included.
std::vector<std::string> startOptionArguments(const LinuxOptions& options) {
    std::vector<std::string> out;
    if (options.haveSeed) out.insert(out.end(), {"--seed", std::to_string(options.seed)});
    if (options.fpsTarget > 0) out.insert(out.end(), {"--fps-target", std::to_string(options.fpsTarget)});
    if (options.quality != 0) out.insert(out.end(), {"--quality", options.quality < 0 ? "low" : "high"});
    if (options.palette > 0) out.insert(out.end(), {"--palette", std::to_string(options.palette)});
    if (options.threads > 0) out.insert(out.end(), {"--threads", std::to_string(options.threads)});
    if (options.onBattery != BatteryShow::Lighter)
        out.insert(out.end(), {"--on-battery", options.onBattery == BatteryShow::Black ? "black" : "same"});
    if (options.verbose) out.push_back("--verbose");
    return out;
}
