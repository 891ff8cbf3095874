// saver_services.h — what a screen saver drawn over the user's desktop or locked screen
// (the X11 hack, the Wayland saver) must not do, answered as "not here": no key is ever
// down and no key steers the show (keys end the saver or belong to the daemon), no message
// box (the text goes to stderr as one line), no clipboard, nothing opened through the
// desktop. Bound to platform:: by linux_bind.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace platform::saver {

std::uint16_t asyncKeyState(int virtualKey);
bool keysSteerShow();  // no: a key ends the Wayland saver, the daemon keeps them from the hack
void messageBox(WindowHandle owner, const std::wstring& text, const std::wstring& caption, MessageIcon icon);
bool readClipboardText(std::string& out);
bool writeClipboardText(const std::string& text);
bool openWithDefaultProgram(const std::wstring& pathOrUrl);
bool sendToLauncher(unsigned message, WParam w, LParam l);  // none runs beside a saver

// The line messageBox writes (without "glimmerset: " and the line end): caption and text
// with every run of white space one space.
std::string messageLine(const std::wstring& text, const std::wstring& caption);

}  // namespace platform::saver
