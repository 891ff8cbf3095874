// data_folders.h — the folders around the program: music files and data marker files.
//
// Both look beside the program and one folder up, so several programs of a package can
// share one "Music" folder and one "Engine/Data" folder. Paths use the separator that the
// program's own path uses ('/' on Linux, '\' on Windows).
//
// A marker is an empty file whose name carries two numbers, e.g. "Render Size 800 600":
//   "Record Aspect A B"  draw a band of ratio A:B across the full width (narrower screens)
//   "Render Size W H"    draw a W × H image centred on the screen
//   "Record Size W H"    read and kept; nothing depends on it
// Markers whose numbers do not read as positive are ignored: they would divide by zero
// or ask for an empty (or turned-over) view.
#pragma once

#include <string>

struct DataFolders {
    std::wstring programFolder;  // up to and including the last separator of programPath
    std::wstring parentFolder;   // one folder up; the program folder itself at the root
    wchar_t separator = L'/';    // the separator of programPath ('/' when it has none)
};

struct MarkerNumbers {
    bool found;
    int first, second;
};

struct DataMarkers {
    MarkerNumbers recordAspect, renderSize, recordSize;  // as last read by applyMarkers
};

extern DataFolders dataFolders;
extern DataMarkers dataMarkers;

void resetDataFolders();       // no folders, no markers

void deriveFolders();          // from programPath, before loadPreset
void launchMusic();            // the playing tuning's musicIS file, at the end of loadPreset

// The first file in parentFolder/Engine/Data whose name begins with `prefix`
// ("Render Size "), and the two numbers of its name.
MarkerNumbers findMarker(const std::wstring& prefix);
MarkerNumbers markerNumbersOf(const std::wstring& name);  // the two numbers of a name

// After loadPreset, before the pictures and panels: may set the view (and fill its border).
void applyMarkers();
