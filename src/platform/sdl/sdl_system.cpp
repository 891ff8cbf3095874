// sdl_system.cpp — message boxes, the clipboard, the shell (open, restart) and the launcher
// for the desktop program. Its time and threads are the POSIX ones, its pictures and files
// the shared decoders (main/linux_bind.cpp).
#include <spawn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/common/tuning_text.h"
#include "platform/common/utf8.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_state.h"

extern char** environ;

namespace platform::sdl {

namespace {

void messageToStderr(const std::string& text, const std::string& caption) {
    std::cerr << caption << ": " << text << std::endl;
}

// The clipboard's UTF-8 as the 8-bit text of a tuning: a character beyond the first 256,
// or a broken sequence, becomes '?', a word that names no key.
std::string latin1FromUtf8(const std::string& text) {
    std::string out;
    for (const char32_t c : common::codePoints(text)) out += c < 256 ? static_cast<char>(c) : '?';
    return out;
}

std::string utf8FromLatin1(const std::string& text) {
    std::wstring wide(text.begin(), text.end());
    for (std::size_t i = 0; i < text.size(); ++i) wide[i] = static_cast<unsigned char>(text[i]);
    return toUtf8(wide);
}

}  // namespace

// --- dialogs -------------------------------------------------------------------------

void messageBox(WindowHandle owner, const std::wstring& text, const std::wstring& caption,
                MessageIcon icon) {
    const std::string text8 = toUtf8(text), caption8 = toUtf8(caption);
    Uint32 flags = 0;
    if (icon == MessageIcon::Error) flags = SDL_MESSAGEBOX_ERROR;
    if (icon == MessageIcon::Information) flags = SDL_MESSAGEBOX_INFORMATION;
    if (onUiThread() || (!desktopLoop.videoReady.load() && ensureVideo())) {
        SDL_Window* parent = isOurWindow(owner) ? desktopWindow.window : nullptr;
        if (SDL_ShowSimpleMessageBox(flags, caption8.c_str(), text8.c_str(), parent) != 0)
            messageToStderr(text8, caption8);
        return;
    }
    // From the worker: the box belongs to the user-interface thread; when that thread can
    // no longer show one (loop ended, closing, no display) the text goes to stderr.
    const std::intptr_t shown = runOnUiThread([owner, flags, text8, caption8] {
        SDL_Window* parent = isOurWindow(owner) ? desktopWindow.window : nullptr;
        return std::intptr_t(SDL_ShowSimpleMessageBox(flags, caption8.c_str(), text8.c_str(), parent) == 0);
    }, 0, false);
    if (!shown) messageToStderr(text8, caption8);
}

// --- clipboard -----------------------------------------------------------------------

namespace {

// REPEAT restarts the program through the clipboard, but on X11 a clipboard text goes
// away with the process that owns it, which is the one that is about to exit. So the
// restart also hands the text to the new process in its environment; the new process
// takes it as its first clipboard read and puts it back on the desktop's clipboard.
constexpr const char* handoverVariable = "GLIMMERSET_CLIPBOARD_HANDOVER";
constexpr std::size_t handoverLimit = 96 * 1024;  // well below the size of one argument
std::string lastWrittenClipboard;
std::vector<std::string> restartOptions;

bool takeHandover(std::string& out) {
    const char* handed = std::getenv(handoverVariable);
    if (handed == nullptr) return false;
    out = handed;
    unsetenv(handoverVariable);
    return !out.empty();
}

}  // namespace

bool readClipboardText(std::string& out) {
    std::string handed;
    if (takeHandover(handed)) {
        writeClipboardText(handed);
        out = std::move(handed);
        return true;
    }
    // The body runs before this call returns or not at all, so it may fill a local.
    std::string text;
    const bool found = runOnUiThread([&text] {
        if (!SDL_HasClipboardText()) return std::intptr_t(0);
        char* utf8 = SDL_GetClipboardText();
        if (utf8 == nullptr) return std::intptr_t(0);
        // Read as every tuning from outside is: line feeds and tabs separate words.
        text = latin1FromUtf8(outsideTuningText(utf8));
        SDL_free(utf8);
        return std::intptr_t(!text.empty());
    }, 0, false) != 0;
    if (found) out = std::move(text);
    return found;
}

bool writeClipboardText(const std::string& text) {
    lastWrittenClipboard = text;
    const std::string utf8 = utf8FromLatin1(text);
    return runOnUiThread([utf8] { return std::intptr_t(SDL_SetClipboardText(utf8.c_str()) == 0); },
                         0, false) != 0;
}

// --- shell ---------------------------------------------------------------------------

bool openWithDefaultProgram(const std::wstring& pathOrUrl) {
    std::string target = toUtf8(pathOrUrl);
    if (target.empty()) return false;
    if (target.find("://") == std::string::npos) {
        // A file: hand its absolute location to the desktop's opener as a file URL.
        std::error_code error;
        auto path = std::filesystem::absolute(nativePath(pathOrUrl), error);
        if (error) return false;
        target = "file://" + path.string();
    }
    return SDL_OpenURL(target.c_str()) == 0;
}

void setRestartOptions(const std::vector<std::string>& options) { restartOptions = options; }

bool restartProgram(const std::wstring& programPath) {
    const std::string path = nativePath(programPath);
    if (path.empty()) return false;
    // The program itself with no shell in between, with the options it was started with
    // (the window kind, the tuning file); no text of a tuning ever becomes an argument.
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (std::string& option : restartOptions) argv.push_back(option.data());
    argv.push_back(nullptr);
    std::vector<char*> environment;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e)
        if (std::strncmp(*e, handoverVariable, std::strlen(handoverVariable)) != 0) environment.push_back(*e);
    std::string handover;
    if (!lastWrittenClipboard.empty() && lastWrittenClipboard.size() < handoverLimit &&
        lastWrittenClipboard.find('\0') == std::string::npos) {
        handover = std::string(handoverVariable) + "=" + lastWrittenClipboard;
        environment.push_back(handover.data());
    }
    environment.push_back(nullptr);
    pid_t child = 0;
    const bool bare = path.find('/') == std::string::npos;  // found on PATH, as the shell did
    const int failed = bare ? posix_spawnp(&child, path.c_str(), nullptr, nullptr, argv.data(), environment.data())
                            : posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environment.data());
    return failed == 0;
}

// No launcher: it is a Windows program; none runs beside this one.
bool sendToLauncher(unsigned, WParam, LParam) { return false; }

}  // namespace platform::sdl
