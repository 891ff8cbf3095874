// settings_windows.h — the two run modes that are not the show.
//
//  * Preview: the small preview area of the display settings shows a fixed picture,
//    "PreviewGlimmerset" (152 x 112), centred on black. Repainted on every paint.
//  * Settings: a small captioned window shows "ParametersWindow" (232 x 217) at its top
//    left. A left-button release anywhere in it opens the maker's web site; the worker,
//    which only waits for that, then ends the run within a second.
// Nothing is stored: the saver has no settings of its own, the viewer steers it live.
#pragma once

#include <atomic>

extern std::atomic<int> siteOpened;            // the web site has been opened
extern std::atomic<int> settingsPainting;      // guards the settings painter against re-entry
extern std::atomic<int> settingsHooksInstalled;  // the click hook is in place
extern const wchar_t* const siteAddress;       // the maker's web site

void resetSettingsWindows();
void paintPreview();    // the preview window's painter (user-interface thread)
void paintSettings();   // the settings window's painter (user-interface thread)
void openWebSite();     // the settings window's click (user-interface thread)
void settingsWait();    // the worker in settings mode: returns once the site is opened
