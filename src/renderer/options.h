// options.h — the Linux program's own options, read before the Windows-style arguments,
// and the warnings an output's name may call for.
#pragma once

#include <string>
#include <vector>

#include "shell/power_plan.h"

struct LinuxOptions {
    bool window = false;     // a 1024 × 768 window instead of full screen
    bool help = false;
    bool version = false;
    bool render = false;     // headless: render frames and write the last one as a PNG
    std::string renderOut;
    std::string recordOut;   // headless: every presented frame as YUV4MPEG2 ("-": standard output)
    bool checksum = false;   // headless: print the last presented frame's checksum (frame_checksum.h)
    int width = 0, height = 0;
    int frames = 0;
    bool haveSeed = false;
    unsigned seed = 0;
    std::string tuningFile;  // a tuning text to play instead of the built-in one
    // The start values of the render settings (0 / -1: the show's own).
    int fpsTarget = 0;       // 15..40
    int quality = 0;         // -1 low (half resolution), 0 automatic, 1 high (full)
    int palette = 0;         // 1..kPaletteCount
    int threads = 0;         // render threads: 0 one per core, 1 the plain single-threaded path
    BatteryShow onBattery = BatteryShow::Lighter;  // on battery or in power-saver mode (not headless)
    bool verbose = false;    // --verbose, -v: a line on stderr at each decision (decision_log.h)
    // The XScreenSaver hack: draw into the root window or into a window given by id.
    bool root = false;
    bool haveWindowId = false;
    unsigned long windowId = 0;
    // The Wayland screen saver: a layer-shell surface on every output, the show on one.
    bool waylandSaver = false;
    std::string outputName;  // the output the show runs on (empty: the largest)
    // The idle watcher of a Wayland session: the saver as a child after this many idle seconds.
    int idleSeconds = 0;     // 0: not the watcher
    std::vector<std::string> rest;  // the Windows-style arguments: /s, /p HANDLE, /c ...

    bool headless() const { return render || !recordOut.empty() || checksum; }
    // The option that asked for the headless run, as error messages name it.
    const char* headlessOption() const { return render ? "--render" : !recordOut.empty() ? "--record" : "--checksum"; }
};

// Returns false with a one-line `error` for bad arguments. A word that is no option nor an
// option's value is one, in every mode; only the Windows-style arguments (/s, /p HANDLE,
// /c, /c:HANDLE) may come after the options, and nothing after them.
bool parseLinuxOptions(const std::vector<std::string>& args, LinuxOptions& out, std::string& error);
// One line for each output whose name says another kind of file than the one written
// (--render a.y4m, --record a.png): the run goes on, the user is told.
std::vector<std::string> outputNameWarnings(const LinuxOptions& options);
const char* usageText();

// The start values of the render settings (start_settings.h) and the seed, from the
// options; the same for the window run, the hack and the renderer.
void applyStartOptions(const LinuxOptions& options);
// The options that carry the same settings into a restarted program (a tuning's REPEAT).
std::vector<std::string> startOptionArguments(const LinuxOptions& options);

// An X window id as XScreenSaver and xwininfo write it: decimal or 0x hexadecimal, not 0.
bool parseWindowId(const std::string& text, unsigned long& id);

// Where the hack draws. The daemon's XSCREENSAVER_WINDOW (envWindow, null when unset)
// wins over --root and --window-id; the headless renderer never draws into a window.
struct HackWindow {
    bool active = false;      // run as the hack at all
    bool root = false;        // the root window of the default screen
    unsigned long id = 0;     // otherwise this window
};
bool chooseHackWindow(const LinuxOptions& options, const char* envWindow, HackWindow& out, std::string& error);
