// data_folders.cpp — folders from the program path, music launch and marker files.
#include "input/data_folders.h"

#include <climits>
#include <cstring>
#include <string>

#include "frame/view.h"
#include "input/macro_player.h"
#include "input/text_numbers.h"
#include "input/tuning.h"
#include "platform/platform.h"
#include "raster/view_fill.h"
#include "shell/app.h"
#include "shell/worker.h"

DataFolders dataFolders;
DataMarkers dataMarkers;

namespace {

constexpr std::size_t musicPathFileLimit = 1024;
constexpr unsigned musicStartWaitMs = 1000;  // lets the player start before the show does

bool isSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Byte by byte. A name with bytes outside 7-bit ASCII has no defined conversion (its
// code page is unknown), so it names no file: false.
bool widen(const char* text, std::size_t length, std::wstring& wide) {
    wide.assign(length, L'\0');
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) return false;
        wide[i] = byte;
    }
    return true;
}

std::wstring subfolder(const std::wstring& base, const wchar_t* name) {
    return base + name + dataFolders.separator;
}

// The leading integer of name[from, to), like the system's string-to-integer conversion,
// clamped to the int range.
int numberIn(const std::wstring& name, std::size_t from, std::size_t to) {
    std::string narrow;
    for (std::size_t i = from; i < to && i < name.size(); ++i)
        narrow.push_back(name[i] < 0x80 ? static_cast<char>(name[i]) : '?');
    const std::int64_t value = textToInt64(narrow.data(), narrow.size());
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::size_t numberEnd(const std::wstring& name, std::size_t from) {
    std::size_t i = from;
    while (i < name.size() && name[i] != L'.' && name[i] != L' ') ++i;
    return i;
}

bool usable(const MarkerNumbers& m) { return m.found && m.first > 0 && m.second > 0; }

}  // namespace

void resetDataFolders() {
    dataFolders.programFolder.clear();
    dataFolders.parentFolder.clear();
    dataFolders.separator = L'/';
    dataMarkers = DataMarkers{};
}

void deriveFolders() {
    const std::wstring& path = programPath;
    std::size_t last = std::wstring::npos;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (isSeparator(path[i])) last = i;
    if (last == std::wstring::npos) {
        // A bare file name: the program runs from the current folder.
        dataFolders.programFolder.clear();
        dataFolders.parentFolder.clear();
        dataFolders.separator = L'/';
        return;
    }
    dataFolders.separator = path[last];
    dataFolders.programFolder = path.substr(0, last + 1);
    // One folder up, but never above a drive's root ("C:\x.scr" keeps "C:\").
    std::size_t before = std::wstring::npos;
    for (std::size_t i = 2; i < last; ++i)
        if (isSeparator(path[i])) before = i;
    dataFolders.parentFolder =
        before == std::wstring::npos ? dataFolders.programFolder : path.substr(0, before + 1);
}

void launchMusic() {
    if (!macroIsPlaying() || tuning.musicName[0] == 0) return;
    const std::size_t length = strnlen(tuning.musicName, sizeof tuning.musicName);
    std::wstring name;
    if (!widen(tuning.musicName, length, name)) return;

    std::wstring file = dataFolders.programFolder + name;
    if (!platform::fileExists(file)) {
        file = subfolder(dataFolders.parentFolder, L"Music") + name;
        if (!platform::fileExists(file)) return;
    }
    // "show.mp3path" is a small text file holding the path of the file to play.
    if (length >= 4 && name.compare(length - 4, 4, L"path") == 0) {
        std::string content;
        if (!platform::readSmallFile(file, musicPathFileLimit, content)) return;
        if (!widen(content.c_str(), strnlen(content.c_str(), content.size()), file) || file.empty()) return;
    }
    // The player gets a moment to start before the show takes the processor.
    if (atWaitPoint([&file] { return platform::openWithDefaultProgram(file); })) sleepMs(musicStartWaitMs);
}

MarkerNumbers markerNumbersOf(const std::wstring& name) {
    std::size_t start = 0;
    while (start < name.size() && !(name[start] >= L'0' && name[start] <= L'9')) ++start;
    if (start == name.size()) start = 0;  // no digits: the first words, which read as 0
    const std::size_t firstEnd = numberEnd(name, start);
    const std::size_t secondStart = firstEnd < name.size() ? firstEnd + 1 : name.size();
    const std::size_t secondEnd = numberEnd(name, secondStart);
    return MarkerNumbers{true, numberIn(name, start, firstEnd), numberIn(name, secondStart, secondEnd)};
}

MarkerNumbers findMarker(const std::wstring& prefix) {
    const std::wstring folder = subfolder(subfolder(dataFolders.parentFolder, L"Engine"), L"Data");
    std::wstring name;
    if (!platform::firstFileMatching(folder, prefix, name)) return MarkerNumbers{false, 0, 0};
    return markerNumbersOf(name);
}

void applyMarkers() {
    const int w = app.windowWidth;
    const int h = app.windowHeight;
    dataMarkers.recordAspect = findMarker(L"Record Aspect ");
    dataMarkers.renderSize = MarkerNumbers{false, 0, 0};
    if (usable(dataMarkers.recordAspect)) {
        if (w > 0 && h > 0) {
            const MarkerNumbers& a = dataMarkers.recordAspect;
            const double d = (static_cast<double>(w) / h) / (static_cast<double>(a.first) / a.second);
            if (d < 1.0) {  // narrower than wanted: a band across the full width
                const int m = static_cast<int>((h - h * d) * 0.5);
                setView(0, m, w - 1, h - m - 1, false);
                fillBorder();
            }
        }
    } else {
        dataMarkers.renderSize = findMarker(L"Render Size ");
        const MarkerNumbers& s = dataMarkers.renderSize;
        if (usable(s)) {
            const int mx = (w - s.first) / 2;
            const int my = (h - s.second) / 2;
            if (mx >= 0 && my >= 0) {
                setView(mx, my, w - mx - 1, h - my - 1, false);
                fillBorder();
            }
        }
    }
    dataMarkers.recordSize = findMarker(L"Record Size ");
}
