// options.cpp — parsing the Linux options.
#include "main/options.h"

#include <cerrno>
#include <cstdlib>

namespace {

constexpr int maxSide = 16384;
constexpr int maxFrames = 10000000;

bool parseInt(const std::string& text, long long low, long long high, long long& value) {
    if (text.empty() || text.size() > 12) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::strtoll(text.c_str(), nullptr, 10);
    return value >= low && value <= high;
}

bool parseSize(const std::string& text, int& w, int& h) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    long long a = 0, b = 0;
    if (!parseInt(text.substr(0, x), 16, maxSide, a) || !parseInt(text.substr(x + 1), 16, maxSide, b)) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

}  // namespace

const char* usageText() {
    return "usage: glimmerset [--window] [--tuning FILE] [/s | /p HANDLE | /c]\n"
           "       glimmerset --render OUT.png --size WxH --frames N [--seed S] [--tuning FILE]\n"
           "       glimmerset --help | --version\n"
           "\n"
           "  --window          show the saver in a 1024x768 window instead of full screen\n"
           "  --render OUT.png  render without a window and write the last frame as PNG\n"
           "  --size WxH        picture size for --render (16..16384 each way)\n"
           "  --frames N        frame steps to run for --render (1..10000000)\n"
           "  --seed S          seed of the random generator (0..4294967295)\n"
           "  --tuning FILE     play this tuning (seed and key macro) instead of the built-in one\n"
           "  --help            this text\n"
           "  --version         the program's version\n";
}

bool parseLinuxOptions(const std::vector<std::string>& args, LinuxOptions& out, std::string& error) {
    bool sizeGiven = false, framesGiven = false;
    std::size_t i = 0;
    auto value = [&](const std::string& name, std::string& v) {
        if (i + 1 >= args.size()) {
            error = name + " needs a value";
            return false;
        }
        v = args[++i];
        return true;
    };
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) break;  // the Windows-style arguments follow
        std::string v;
        if (a == "--window") {
            out.window = true;
        } else if (a == "--help") {
            out.help = true;
        } else if (a == "--version") {
            out.version = true;
        } else if (a == "--render") {
            if (!value(a, v)) return false;
            if (v.empty()) {
                error = "--render needs a file name";
                return false;
            }
            out.render = true;
            out.renderOut = v;
        } else if (a == "--size") {
            if (!value(a, v)) return false;
            if (!parseSize(v, out.width, out.height)) {
                error = "--size wants WxH with each side from 16 to 16384, not '" + v + "'";
                return false;
            }
            sizeGiven = true;
        } else if (a == "--frames") {
            if (!value(a, v)) return false;
            long long n = 0;
            if (!parseInt(v, 1, maxFrames, n)) {
                error = "--frames wants a number from 1 to 10000000, not '" + v + "'";
                return false;
            }
            out.frames = static_cast<int>(n);
            framesGiven = true;
        } else if (a == "--tuning") {
            if (!value(a, v)) return false;
            if (v.empty()) {
                error = "--tuning needs a file name";
                return false;
            }
            out.tuningFile = v;
        } else if (a == "--seed") {
            if (!value(a, v)) return false;
            long long n = 0;
            if (!parseInt(v, 0, 4294967295LL, n)) {
                error = "--seed wants a number from 0 to 4294967295, not '" + v + "'";
                return false;
            }
            out.seed = static_cast<unsigned>(n);
            out.haveSeed = true;
        } else {
            error = "unknown option '" + a + "' (try --help)";
            return false;
        }
    }
    out.rest.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    if (out.render && (!sizeGiven || !framesGiven)) {
        error = "--render needs --size WxH and --frames N";
        return false;
    }
    if (!out.render && (sizeGiven || framesGiven || out.haveSeed)) {
        error = "--size, --frames and --seed only go with --render";
        return false;
    }
    if (out.render && out.window) {
        error = "--window and --render do not go together";
        return false;
    }
    return true;
}
