// options.h — the Linux program's own options, read before the Windows-style arguments.
#pragma once

#include <string>
#include <vector>

struct LinuxOptions {
    bool window = false;     // a 1024 × 768 window instead of full screen
    bool help = false;
    bool version = false;
    bool render = false;     // headless: render frames into a PNG file
    std::string renderOut;
    int width = 0, height = 0;
    int frames = 0;
    bool haveSeed = false;
    unsigned seed = 0;
    std::string tuningFile;  // a tuning text to play instead of the built-in one
    std::vector<std::string> rest;  // the Windows-style arguments: /s, /p HANDLE, /c ...
};

// Returns false with a one-line `error` for bad arguments.
bool parseLinuxOptions(const std::vector<std::string>& args, LinuxOptions& out, std::string& error);
const char* usageText();
