// web_system.cpp — the page's clock, the worker, message boxes, the clipboard, the shell,
// pictures and files.
#include <emscripten.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/common/embedded_resources.h"
#include "platform/common/files.h"
#include "platform/common/picture_decode.h"
#include "platform/common/tuning_text.h"
#include "platform/common/utf8.h"
#include "platform/web/web_backend.h"
#include "platform/web/web_fiber.h"
#include "platform/web/web_state.h"

// The page shows a message box as a dialog with an OK button (page.js); without the page's
// script the text goes to the console and nobody needs to answer it. 1: the dialog is open.
EM_JS(int, glimmerset_show_message_box, (const char* caption, const char* text, int error), {
    const page = window.glimmersetPage;
    if (page && page.messageBox) {
        page.messageBox(UTF8ToString(caption), UTF8ToString(text), !!error);
        return 1;
    }
    console.warn(UTF8ToString(caption) + ': ' + UTF8ToString(text));
    return 0;
});

// Asks the browser for its clipboard text; the answer comes later through
// glimmerset_clipboard_answer. 0 when the page may not ask at all.
EM_JS(int, glimmerset_clipboard_read, (), {
    if (!navigator.clipboard || !navigator.clipboard.readText) return 0;
    const answer = (text) => {
        const bytes = lengthBytesUTF8(text) + 1;
        const buffer = _malloc(bytes);
        stringToUTF8(text, buffer, bytes);
        _glimmerset_clipboard_answer(buffer);
        _free(buffer);
    };
    navigator.clipboard.readText().then(answer, () => _glimmerset_clipboard_answer(0));
    return 1;
});

EM_JS(int, glimmerset_clipboard_write, (const char* text), {
    if (!navigator.clipboard || !navigator.clipboard.writeText) return 0;
    navigator.clipboard.writeText(UTF8ToString(text)).catch(() => {});
    return 1;
});

// A new tab for an http(s) address; the opened page gets no handle back to this one.
EM_JS(int, glimmerset_open_tab, (const char* address), {
    const opened = window.open(UTF8ToString(address), '_blank');
    if (!opened) return 0;
    try { opened.opener = null; } catch (e) {}
    return 1;
});

namespace platform::web {

namespace {

// The worker gives the browser a turn at least this often, even in a stretch of frames
// that neither sleep nor present (a hidden part of a tuning): the page never freezes.
constexpr double workerSliceMs = 50;
constexpr double clipboardWaitMs = 2000;  // a browser that asks the viewer may take a while
constexpr double dialogPollMs = 50;

struct ClipboardRead {
    bool pending = false;
    bool answered = false;
    std::string text;
};
ClipboardRead clipboardRead;

// The show speaks 8-bit text whose bytes are the first 256 characters; characters beyond
// them cannot be said in 8 bits and become '?'.
std::string latin1FromUtf8(const std::string& utf8) {
    const std::wstring wide = common::fromUtf8(utf8);
    std::string out;
    out.reserve(wide.size());
    for (const wchar_t c : wide) out += c < 256 ? static_cast<char>(c) : '?';
    return out;
}

std::string utf8FromLatin1(const std::string& text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (const char c : text) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return common::toUtf8(wide);
}

bool startsWithIgnoringCase(const std::string& text, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

std::string toUtf8(const std::wstring& text) { return common::toUtf8(text); }

// --- time ----------------------------------------------------------------------------

std::uint32_t milliseconds() {
    if (onWorkerFiber() && pageClock() - lastWorkerYield() >= workerSliceMs) workerYield(0);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(pageClock()));
}

std::uint32_t tickCount() { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(pageClock())); }

void raiseTimerResolution() {}  // the page's clock is as fine as the browser makes it

// --- dialogs -------------------------------------------------------------------------

void messageBox(WindowHandle, const std::wstring& text, const std::wstring& caption, MessageIcon icon) {
    if (!glimmerset_show_message_box(toUtf8(caption).c_str(), toUtf8(text).c_str(), icon == MessageIcon::Error))
        return;
    pageLoop.messageBoxOpen = true;
    // The worker waits for the OK, as it would for a real message box; the user-interface
    // side cannot wait inside the browser's turn and leaves the dialog open.
    while (onWorkerFiber() && pageLoop.messageBoxOpen) workerYield(dialogPollMs);
}

// --- clipboard -----------------------------------------------------------------------

bool readClipboardText(std::string& out) {
    // What the show wrote comes first: browsers hand their clipboard to a page only with
    // the viewer's leave, if at all.
    if (!pageLoop.clipboardText.empty()) {
        out = pageLoop.clipboardText;
        return true;
    }
    if (!onWorkerFiber() || clipboardRead.pending || !glimmerset_clipboard_read()) return false;
    clipboardRead = ClipboardRead{true, false, {}};
    const double giveUp = pageClock() + clipboardWaitMs;
    while (!clipboardRead.answered && pageClock() < giveUp) workerYield(dialogPollMs);
    clipboardRead.pending = false;
    if (!clipboardRead.answered || clipboardRead.text.empty()) return false;
    out = clipboardRead.text;
    return true;
}

bool writeClipboardText(const std::string& text) {
    pageLoop.clipboardText = text;
    return glimmerset_clipboard_write(utf8FromLatin1(text).c_str()) != 0;
}

// --- shell ---------------------------------------------------------------------------

// Only web addresses: a page has no files or programs to open, and no other scheme
// (javascript:, data:, file:) is ever handed to the browser.
bool openWithDefaultProgram(const std::wstring& pathOrUrl) {
    const std::string address = toUtf8(pathOrUrl);
    if (!startsWithIgnoringCase(address, "https://") && !startsWithIgnoringCase(address, "http://")) return false;
    return glimmerset_open_tab(address.c_str()) != 0;
}

// The page plays the same tuning again in place (the web program's loop).
bool restartProgram(const std::wstring&) {
    pageLoop.restartRequested = true;
    return true;
}

// --- pictures and files: the shared decoders and files; no launcher ------------------------

bool resourceBytes(const std::string& name, std::vector<std::uint8_t>& out) {
    return common::resourceBytes(name, out);
}

bool decodePicture(const std::uint8_t* bytes, std::size_t size, DecodedPicture& out) {
    return common::decodePicture(bytes, size, out);
}

bool decodePictureFile(const std::wstring& path, DecodedPicture& out) {
    return common::decodePictureFile(path, out);
}

bool fileExists(const std::wstring& path) { return common::fileExists(path); }
bool firstFileMatching(const std::wstring& folder, const std::wstring& prefix, std::wstring& name) {
    return common::firstFileMatching(folder, prefix, name);
}
bool readSmallFile(const std::wstring& path, std::size_t limit, std::string& out) {
    return common::readSmallFile(path, limit, out);
}

bool sendToLauncher(unsigned, WParam, LParam) { return false; }

}  // namespace platform::web

// Answers from the page's script.
extern "C" {

EMSCRIPTEN_KEEPALIVE void glimmerset_message_box_closed() { platform::web::pageLoop.messageBoxOpen = false; }

EMSCRIPTEN_KEEPALIVE void glimmerset_clipboard_answer(const char* utf8) {
    using platform::web::clipboardRead;
    if (!clipboardRead.pending) return;
    clipboardRead.answered = true;
    // Read as every tuning from outside is, before it becomes 8-bit: line feeds and tabs
    // separate words, a byte-order mark is dropped.
    clipboardRead.text = utf8 ? platform::web::latin1FromUtf8(outsideTuningText(utf8)) : std::string();
}

}  // extern "C"
