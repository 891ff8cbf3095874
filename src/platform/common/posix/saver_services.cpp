// saver_services.cpp — the services a screen saver answers as "not here".
#include "platform/common/posix/saver_services.h"

#include <cstdio>

#include "platform/common/utf8.h"

namespace platform::saver {

std::uint16_t asyncKeyState(int) { return 0; }
bool keysSteerShow() { return false; }

std::string messageLine(const std::wstring& text, const std::wstring& caption) {
    const std::string line = common::toUtf8(caption) + ": " + common::toUtf8(text);
    std::string oneLine;
    bool space = false;
    for (const char c : line) {
        if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
            space = !oneLine.empty();
            continue;
        }
        if (space) oneLine += ' ';
        space = false;
        oneLine += c;
    }
    return oneLine;
}

void messageBox(WindowHandle, const std::wstring& text, const std::wstring& caption, MessageIcon) {
    std::fprintf(stderr, "glimmerset: %s\n", messageLine(text, caption).c_str());
}

bool readClipboardText(std::string&) { return false; }
bool writeClipboardText(const std::string&) { return false; }
bool openWithDefaultProgram(const std::wstring&) { return false; }
bool sendToLauncher(unsigned, WParam, LParam) { return false; }

}  // namespace platform::saver
