// shell.cpp — message boxes, the 8-bit text clipboard, and opening through the shell.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_state.h"

namespace platform::win32 {

namespace {

// Another program may hold the clipboard for a moment; try a few times before giving up.
constexpr int clipboardAttempts = 10;
constexpr DWORD clipboardRetryMs = 10;

// The clipboard's owner must be a window, or SetClipboardData fails after EmptyClipboard.
bool openClipboard() {
    for (int attempt = 0; attempt < clipboardAttempts; ++attempt) {
        if (OpenClipboard(mainWindowRecord.handle.load())) return true;
        Sleep(clipboardRetryMs);
    }
    return false;
}

// Shell extensions that "open" may call into want COM on the calling thread.
struct ComForShell {
    bool initialised;
    ComForShell() : initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComForShell() {
        if (initialised) CoUninitialize();
    }
};

HWND ownerWindow() {
    const HWND window = mainWindowRecord.handle.load();
    return window != nullptr && IsWindow(window) ? window : nullptr;
}

}  // namespace

// --- dialogs ---------------------------------------------------------------------------

void messageBox(WindowHandle owner, const std::wstring& text, const std::wstring& caption, MessageIcon icon) {
    UINT type = MB_OK;
    if (icon == MessageIcon::Error) type |= MB_ICONERROR;
    if (icon == MessageIcon::Information) type |= MB_ICONINFORMATION;
    const HWND ownerHwnd = owner != 0 && IsWindow(toHwnd(owner)) ? toHwnd(owner) : nullptr;
    MessageBoxW(ownerHwnd, text.c_str(), caption.c_str(), type);
}

// --- clipboard -------------------------------------------------------------------------

bool readClipboardText(std::string& out) {
    if (!IsClipboardFormatAvailable(CF_TEXT) || !openClipboard()) return false;
    bool found = false;
    if (const HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const auto* text = static_cast<const char*>(GlobalLock(data))) {
            // Up to the terminating zero, never past the end of the block.
            const SIZE_T size = GlobalSize(data);
            const void* end = std::memchr(text, 0, size);
            const std::size_t length = end != nullptr ? static_cast<const char*>(end) - text : size;
            if (length > 0) {
                out.assign(text, length);
                found = true;
            }
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return found;
}

bool writeClipboardText(const std::string& text) {
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (block == nullptr) return false;
    auto* bytes = static_cast<char*>(GlobalLock(block));
    if (bytes == nullptr) {
        GlobalFree(block);
        return false;
    }
    std::memcpy(bytes, text.data(), text.size());
    bytes[text.size()] = 0;
    GlobalUnlock(block);
    if (!openClipboard()) {
        GlobalFree(block);
        return false;
    }
    // Once SetClipboardData succeeds the block belongs to the system.
    const bool written = EmptyClipboard() && SetClipboardData(CF_TEXT, block) != nullptr;
    CloseClipboard();
    if (!written) GlobalFree(block);
    return written;
}

// --- shell -----------------------------------------------------------------------------

bool openWithDefaultProgram(const std::wstring& pathOrUrl) {
    if (pathOrUrl.empty()) return false;
    ComForShell com;
    const HINSTANCE result =
        ShellExecuteW(ownerWindow(), L"open", pathOrUrl.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

bool restartProgram(const std::wstring& programPath) {
    // The program file itself, started with no arguments (a full-screen run): no shell
    // association and no command text other than the quoted path. A path that names no
    // file (a name found on the search path, without its extension) falls back to the
    // running program's own file.
    std::wstring path = programPath;
    const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        std::vector<wchar_t> own(32768);
        const DWORD length = GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size()));
        if (length == 0 || length >= own.size()) return false;
        path.assign(own.data(), length);
    }
    std::wstring commandLine = L"\"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace platform::win32
