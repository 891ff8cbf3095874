// The Linux program's options and its one-line errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "renderer/option_table.h"
#include "renderer/options.h"

namespace {

TEST(LinuxOptions, RenderArgumentsAndTheWindowsStyleRest) {
    LinuxOptions o;
    std::string error;
    ASSERT_TRUE(parseLinuxOptions({"--render", "a.png", "--size", "1024x768", "--frames", "300", "--seed", "7"}, o, error));
    EXPECT_TRUE(o.render);
    EXPECT_EQ(o.renderOut, "a.png");
    EXPECT_EQ(o.width, 1024);
    EXPECT_EQ(o.height, 768);
    EXPECT_EQ(o.frames, 300);
    EXPECT_TRUE(o.haveSeed);
    EXPECT_EQ(o.seed, 7u);

    LinuxOptions w;
    ASSERT_TRUE(parseLinuxOptions({"--window", "/s"}, w, error));
    EXPECT_TRUE(w.window);
    EXPECT_EQ(w.rest, (std::vector<std::string>{"/s"}));
}

// The screen saver's own arguments still pass, in the case Windows may give them, and
// -h is the help every other program takes it for.
TEST(LinuxOptions, TheWindowsStyleArgumentsAndTheShortHelp) {
    const std::vector<std::vector<std::string>> good = {
        {"/s"}, {"/S"}, {"/c"}, {"/C"}, {"/c:1234"}, {"/p", "0x2c00005"}, {"--window", "--palette", "3", "/c"},
    };
    for (const auto& args : good) {
        LinuxOptions o;
        std::string error;
        EXPECT_TRUE(parseLinuxOptions(args, o, error)) << args.back() << ": " << error;
        EXPECT_EQ(o.rest.front(), args[args.size() - (args.front() == "/p" ? 2 : 1)]);
    }
    LinuxOptions h;
    std::string error;
    ASSERT_TRUE(parseLinuxOptions({"-h"}, h, error)) << error;
    EXPECT_TRUE(h.help);
}

// A word that is no option opened the settings window (or was ignored by the renderer):
// now each is refused, in every mode, with one line that names it and what was meant.
TEST(LinuxOptions, StrayWordsAreRefusedByName) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"kaleido.txt"}, "unknown argument 'kaleido.txt' (did you mean --tuning kaleido.txt?)"},
        {{"--window", "kaleido.txt"}, "unknown argument 'kaleido.txt' (did you mean --tuning kaleido.txt?)"},
        {{"tunings/slow"}, "unknown argument 'tunings/slow' (did you mean --tuning tunings/slow?)"},
        {{"--size", "64x64", "--frames", "3", "cloud.PNG"}, "unknown argument 'cloud.PNG' (did you mean --render cloud.PNG?)"},
        {{"show.y4m"}, "unknown argument 'show.y4m' (did you mean --record show.y4m?)"},
        {{"--render", "a.png", "--size", "100x100", "--frames", "10", "extra"}, "unknown argument 'extra' (try --help)"},
        {{"7"}, "unknown argument '7' (try --help)"},
        {{""}, "unknown argument '' (try --help)"},
        {{"-"}, "unknown argument '-' (try --help)"},
        {{"-window"}, "unknown option '-window' (did you mean --window?)"},
        {{"-render", "a.png"}, "unknown option '-render' (did you mean --render?)"},
        {{"-x"}, "unknown option '-x' (try --help)"},
        {{"/s", "--window"}, "unexpected argument '--window' after /s (options come before /s)"},
        {{"/s", "--help"}, "unexpected argument '--help' after /s (options come before /s)"},
        {{"/c:55", "x"}, "unexpected argument 'x' after /c:55"},
        {{"/p", "12", "13"}, "unexpected argument '13' after /p 12"},
        {{"/x"}, "unknown argument '/x' (did you mean --tuning /x?)"},
        {{"--render", "a.png", "--size", "64x64", "--frames", "3", "/s"},
         "--render does not go with /s (the screen saver's arguments start a window)"},
        {{"--checksum", "--size", "64x64", "--frames", "3", "/c"},
         "--checksum does not go with /c (the screen saver's arguments start a window)"},
        {{"--root", "stray"}, "unknown argument 'stray' (try --help)"},
        {{"--wayland-saver", "stray"}, "unknown argument 'stray' (try --help)"},
    };
    for (const Case& c : cases) {
        LinuxOptions o;
        std::string error;
        EXPECT_FALSE(parseLinuxOptions(c.args, o, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

// The hint's list of options is the parser's and the usage text's: each name it holds is
// taken, and each long option the usage text names is in it.
TEST(LinuxOptions, TheHintsKnowEveryOption) {
    const std::string usage = usageText();
    for (std::size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2)) {
        std::size_t end = at + 2;
        while (end < usage.size() && (std::isalnum(static_cast<unsigned char>(usage[end])) || usage[end] == '-')) ++end;
        const std::string name = usage.substr(at, end - at);
        const std::string single = name.substr(1);
        LinuxOptions o;
        std::string error;
        parseLinuxOptions({single}, o, error);
        if (single == "-root" || single == "-window-id") continue;  // spellings of their own
        EXPECT_EQ(error, "unknown option '" + single + "' (did you mean " + name + "?)") << name;
        error.clear();
        LinuxOptions p;
        parseLinuxOptions({name}, p, error);
        EXPECT_EQ(error.find("unknown option"), std::string::npos) << name;
        at = end - 2;
    }
}

// The table --help and the manual page are made from is the parser's: every name and alias
// is taken, an option the table gives an argument wants a value, and a switch takes none.
TEST(LinuxOptions, TheTableIsTheParsers) {
    for (std::size_t i = 0; i < kOptionCount; ++i) {
        const OptionSpec& option = kOptions[i];
        for (const char* spelling : {option.name, option.alias}) {
            if (spelling == nullptr) continue;
            LinuxOptions o;
            std::string error;
            parseLinuxOptions({spelling}, o, error);
            EXPECT_EQ(error.find("unknown option"), std::string::npos) << spelling << ": " << error;
            if (option.argument != nullptr)
                EXPECT_EQ(error, std::string(option.name) + " needs a value") << spelling;
            else
                EXPECT_EQ(error.find("needs a value"), std::string::npos) << spelling << ": " << error;
        }
    }
}

// A name that says another kind of file than the one written gets a warning; the run goes on.
TEST(LinuxOptions, OutputNamesOfTheOtherKindAreWarnedAbout) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {{"--record", "a.png"}, {"'a.png' will hold a YUV4MPEG2 video, whatever its name says (--render writes the picture)"}},
        {{"--render", "a.y4m"}, {"'a.y4m' will hold a PNG picture, whatever its name says (--record writes the video)"}},
        {{"--render", "a.jpg", "--record", "b.mp4"},
         {"'a.jpg' will hold a PNG picture, whatever its name says",
          "'b.mp4' will hold a YUV4MPEG2 video, whatever its name says"}},
        {{"--render", "A.PNG", "--record", "show.Y4M"}, {}},
        {{"--render", "-", "--record", "/dev/null"}, {}},
        {{"--render", "shots.d/last", "--record", ".hidden"}, {}},
        {{"--checksum"}, {}},
    };
    for (const Case& c : cases) {
        LinuxOptions o;
        std::string error;
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--size", "64x64", "--frames", "3"});
        ASSERT_TRUE(parseLinuxOptions(args, o, error)) << error;
        EXPECT_EQ(outputNameWarnings(o), c.warnings) << c.args[1];
    }
}

TEST(LinuxOptions, BadArgumentsAreRefusedWithAReason) {
    const std::vector<std::vector<std::string>> bad = {
        {"--render"},
        {"--render", "a.png"},
        {"--render", "a.png", "--size", "1024", "--frames", "3"},
        {"--render", "a.png", "--size", "0x768", "--frames", "3"},
        {"--render", "a.png", "--size", "99999x768", "--frames", "3"},
        {"--render", "a.png", "--size", "64x64", "--frames", "-3"},
        {"--render", "a.png", "--size", "64x64", "--frames", "0"},
        {"--render", "a.png", "--size", "64x64", "--frames", "3", "--seed", "x"},
        {"--render", "a.png", "--size", "64x64", "--frames", "3", "--window"},
        {"--frames", "3"},
        {"--bogus"},
        {"--fps-target", "99"},
        {"--fps-target", "14"},
        {"--quality", "best"},
        {"--palette", "0"},
        {"--palette", "29"},
        {"--window-id", "0"},
        {"--window-id", "0x"},
        {"--window-id", "12ab"},
        {"--window-id", "0x1ffffffff"},
        {"--root", "--window"},
        {"--root", "/s"},
        {"--root", "--render", "a.png", "--size", "64x64", "--frames", "3"},
        {"--record", "a.y4m"},
        {"--record", "", "--size", "64x64", "--frames", "3"},
        {"--record", "a.y4m", "--size", "64x64", "--frames", "3", "--window"},
        {"--threads", "0"},
        {"--threads", "65"},
        {"--threads", "two"},
        {"--on-battery"},
        {"--on-battery", "dim"},
        {"--on-battery", "Black"},
        {"--checksum"},
        {"--checksum", "--size", "64x64"},
        {"--checksum", "--size", "64x64", "--frames", "3", "--window"},
        {"--root", "--checksum", "--size", "64x64", "--frames", "3"},
        // Two outputs into one place: the video and the checksum on standard output, or
        // the picture and the video in one file.
        {"--record", "-", "--checksum", "--size", "64x64", "--frames", "3"},
        {"--render", "a.png", "--record", "a.png", "--size", "64x64", "--frames", "3"},
        {"--render", "a.png", "--record", "./sub/../a.png", "--size", "64x64", "--frames", "3"},
        {"--render", "-", "--checksum", "--size", "64x64", "--frames", "3"},
        {"--render", "-", "--record", "-", "--size", "64x64", "--frames", "3"},
        // The Wayland saver draws into no window of its own choosing and reads no
        // Windows-style argument; an output only means something to it.
        {"--output", "HDMI-A-1"},
        {"--wayland-saver", "--output"},
        {"--wayland-saver", "--output", ""},
        {"--wayland-saver", "--window"},
        {"--wayland-saver", "--root"},
        {"--window-id", "0x42", "--wayland-saver"},
        {"--wayland-saver", "--checksum", "--size", "64x64", "--frames", "3"},
        {"--wayland-saver", "/s"},
        // The idle watcher: a whole number of seconds up to a day, and no other run mode.
        {"--idle"},
        {"--idle", "abc"},
        {"--idle", "0"},
        {"--idle", "-3"},
        {"--idle", "1.5"},
        {"--idle", "86401"},
        {"--idle", ""},
        {"--idle", "300", "--wayland-saver"},
        {"--idle", "300", "--window"},
        {"--idle", "300", "--root"},
        {"--idle", "300", "--window-id", "0x42"},
        {"--idle", "300", "--checksum", "--size", "64x64", "--frames", "3"},
        {"--idle", "300", "/s"},
    };
    for (const auto& args : bad) {
        LinuxOptions o;
        std::string error;
        EXPECT_FALSE(parseLinuxOptions(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(LinuxOptions, HackSettingsAndRecording) {
    std::string error;
    LinuxOptions h;
    ASSERT_TRUE(parseLinuxOptions({"-root", "--fps-target", "30", "--quality", "low", "--palette", "28", "--seed", "9"},
                                  h, error)) << error;
    EXPECT_TRUE(h.root);
    EXPECT_EQ(h.fpsTarget, 30);
    EXPECT_EQ(h.quality, -1);
    EXPECT_EQ(h.palette, 28);
    EXPECT_TRUE(h.haveSeed);  // the seed no longer needs --render
    EXPECT_EQ(h.threads, 0);  // the run chooses unless asked

    LinuxOptions t;
    ASSERT_TRUE(parseLinuxOptions({"--threads", "1", "--render", "a.png", "--size", "64x48", "--frames", "3"}, t, error))
        << error;
    EXPECT_EQ(t.threads, 1);
    const std::vector<std::string> carried = startOptionArguments(t);  // into a restarted program
    const std::vector<std::string> pair{"--threads", "1"};
    EXPECT_NE(std::search(carried.begin(), carried.end(), pair.begin(), pair.end()), carried.end());

    LinuxOptions w;
    ASSERT_TRUE(parseLinuxOptions({"-window-id", "0x2a00005", "--quality", "high"}, w, error)) << error;
    EXPECT_TRUE(w.haveWindowId);
    EXPECT_EQ(w.windowId, 0x2a00005ul);
    EXPECT_EQ(w.quality, 1);

    LinuxOptions r;
    ASSERT_TRUE(parseLinuxOptions({"--record", "-", "--size", "320x240", "--frames", "10"}, r, error)) << error;
    EXPECT_TRUE(r.headless());
    EXPECT_FALSE(r.render);  // a recording alone writes no picture
    EXPECT_EQ(r.recordOut, "-");
}

TEST(LinuxOptions, WindowIdsAndTheDaemonsWindow) {
    struct Case { const char* text; bool ok; unsigned long id; };
    const Case cases[] = {{"123", true, 123}, {"0x1A", true, 26}, {"0X1a", true, 26}, {"4294967295", true, 4294967295ul},
                          {"4294967296", false, 0}, {"-5", false, 0}, {" 5", false, 0}, {"", false, 0}};
    for (const Case& c : cases) {
        unsigned long id = 0;
        EXPECT_EQ(parseWindowId(c.text, id), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(id, c.id) << c.text;
        }
    }

    std::string error;
    LinuxOptions root;
    ASSERT_TRUE(parseLinuxOptions({"--root"}, root, error));
    HackWindow target;
    ASSERT_TRUE(chooseHackWindow(root, "0x400007", target, error));  // the daemon's window wins
    EXPECT_TRUE(target.active);
    EXPECT_FALSE(target.root);
    EXPECT_EQ(target.id, 0x400007ul);
    ASSERT_TRUE(chooseHackWindow(root, nullptr, target, error));
    EXPECT_TRUE(target.active && target.root);
    EXPECT_FALSE(chooseHackWindow(root, "junk", target, error));
    EXPECT_EQ(error.find('\n'), std::string::npos);

    // The settings program's preview: the configured "--root" with its window id after it.
    LinuxOptions preview;
    ASSERT_TRUE(parseLinuxOptions({"--root", "-window-id", "0x2a"}, preview, error)) << error;
    ASSERT_TRUE(chooseHackWindow(preview, nullptr, target, error));
    EXPECT_TRUE(target.active);
    EXPECT_FALSE(target.root);
    EXPECT_EQ(target.id, 0x2aul);

    LinuxOptions plain, render;
    ASSERT_TRUE(chooseHackWindow(plain, nullptr, target, error));
    EXPECT_FALSE(target.active);  // the window run
    ASSERT_TRUE(parseLinuxOptions({"--render", "a.png", "--size", "64x64", "--frames", "3"}, render, error));
    ASSERT_TRUE(chooseHackWindow(render, "0x400007", target, error));
    EXPECT_FALSE(target.active);  // the renderer never draws into a window

    // The screen saver's preview argument draws into the window it names.
    LinuxOptions previewArgument;
    ASSERT_TRUE(parseLinuxOptions({"/p", "0x2c00005"}, previewArgument, error));
    ASSERT_TRUE(chooseHackWindow(previewArgument, nullptr, target, error));
    EXPECT_TRUE(target.active && !target.root);
    EXPECT_EQ(target.id, 0x2c00005ul);
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"/p"}, {"/p", "window"}, {"/P", "0"}}) {
        LinuxOptions o;
        ASSERT_TRUE(parseLinuxOptions(bad, o, error));
        EXPECT_FALSE(chooseHackWindow(o, nullptr, target, error)) << bad.size();
        EXPECT_NE(error.find("/p"), std::string::npos);
    }
}

TEST(LinuxOptions, TheWaylandSaverAndItsOutput) {
    std::string error;
    LinuxOptions o;
    ASSERT_TRUE(parseLinuxOptions({"--wayland-saver", "--output", "DP-2", "--palette", "3"}, o, error)) << error;
    EXPECT_TRUE(o.waylandSaver);
    EXPECT_EQ(o.outputName, "DP-2");
    EXPECT_EQ(o.palette, 3);
    EXPECT_TRUE(o.rest.empty());

    // An X daemon's window left in the environment does not turn the Wayland saver into a hack.
    HackWindow target;
    ASSERT_TRUE(chooseHackWindow(o, "0x400007", target, error));
    EXPECT_FALSE(target.active);

    // The idle watcher takes the saver's output and settings along.
    LinuxOptions w;
    ASSERT_TRUE(parseLinuxOptions({"--idle", "86400", "--output", "DP-2", "--seed", "4"}, w, error)) << error;
    EXPECT_EQ(w.idleSeconds, 86400);
    EXPECT_EQ(w.outputName, "DP-2");
    EXPECT_TRUE(w.haveSeed);
    EXPECT_FALSE(w.waylandSaver);
    ASSERT_TRUE(chooseHackWindow(w, "0x400007", target, error));
    EXPECT_FALSE(target.active);
    LinuxOptions one;
    ASSERT_TRUE(parseLinuxOptions({"--idle", "1"}, one, error)) << error;
    EXPECT_EQ(one.idleSeconds, 1);
    LinuxOptions bad;
    EXPECT_FALSE(parseLinuxOptions({"--idle", "1.5"}, bad, error));
    EXPECT_EQ(error, "--idle wants a whole number of seconds from 1 to 86400, not '1.5'");
}

// The battery choice is read by name and goes along to the saver the watcher starts and to
// a REPEAT's new run; the default needs no word.
TEST(LinuxOptions, TheBatteryChoiceGoesAlongToTheRunsItStarts) {
    const struct {
        const char* word;
        BatteryShow choice;
    } cases[] = {{"lighter", BatteryShow::Lighter}, {"black", BatteryShow::Black}, {"same", BatteryShow::Same}};
    for (const auto& c : cases) {
        std::string error;
        LinuxOptions o;
        ASSERT_TRUE(parseLinuxOptions({"--idle", "60", "--on-battery", c.word}, o, error)) << c.word << ": " << error;
        EXPECT_EQ(o.onBattery, c.choice) << c.word;
        const auto carried = startOptionArguments(o);
        const std::vector<std::string> pair{"--on-battery", c.word};
        const bool found = std::search(carried.begin(), carried.end(), pair.begin(), pair.end()) != carried.end();
        EXPECT_EQ(found, c.choice != BatteryShow::Lighter) << c.word;
        LinuxOptions restarted;
        ASSERT_TRUE(parseLinuxOptions(carried, restarted, error)) << error;
        EXPECT_EQ(restarted.onBattery, c.choice) << c.word;
    }
    LinuxOptions o;
    std::string error;
    EXPECT_FALSE(parseLinuxOptions({"--on-battery", "off"}, o, error));
    EXPECT_EQ(error, "--on-battery wants lighter, black or same, not 'off'");
}

// --verbose and -v are one switch, and it goes along to the saver the watcher starts and
// to a REPEAT's new run, so that their decisions are logged too.
TEST(LinuxOptions, VerboseGoesAlongToTheRunsItStarts) {
    for (const char* spelling : {"--verbose", "-v"}) {
        std::string error;
        LinuxOptions o;
        ASSERT_TRUE(parseLinuxOptions({"--idle", "60", spelling}, o, error)) << spelling << ": " << error;
        EXPECT_TRUE(o.verbose) << spelling;
        const auto carried = startOptionArguments(o);
        EXPECT_NE(std::find(carried.begin(), carried.end(), "--verbose"), carried.end()) << spelling;
    }
    LinuxOptions quiet;
    std::string error;
    ASSERT_TRUE(parseLinuxOptions({"--wayland-saver"}, quiet, error)) << error;
    EXPECT_FALSE(quiet.verbose);
    const auto carried = startOptionArguments(quiet);
    EXPECT_EQ(std::find(carried.begin(), carried.end(), "--verbose"), carried.end());
}

}  // namespace

TEST(LinuxOptions, ChecksumIsAHeadlessRunOfItsOwnOrBesideARender) {
    LinuxOptions alone, beside;
    std::string error;
    ASSERT_TRUE(parseLinuxOptions({"--checksum", "--size", "64x48", "--frames", "3"}, alone, error)) << error;
    EXPECT_TRUE(alone.checksum);
    EXPECT_TRUE(alone.headless());
    EXPECT_FALSE(alone.render);
    ASSERT_TRUE(parseLinuxOptions({"--render", "a.png", "--checksum", "--size", "64x48", "--frames", "3"}, beside, error));
    EXPECT_TRUE(beside.checksum && beside.render);
    LinuxOptions missing;
    EXPECT_FALSE(parseLinuxOptions({"--checksum", "--frames", "3"}, missing, error));
    EXPECT_EQ(error, "--checksum needs --size WxH and --frames N");
}
