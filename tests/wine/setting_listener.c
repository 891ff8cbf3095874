/* setting_listener — hears what a program tells every window about changed system settings.
 *
 *   setting_listener.exe RECORD_FILE
 *
 * Makes a hidden top-level window (a broadcast reaches every top-level window, shown or
 * not), writes "ready" to RECORD_FILE once the window exists, then appends one line
 * "settingchange WPARAM" for every WM_SETTINGCHANGE it receives; WPARAM is the
 * SystemParametersInfo action that changed (17 for SPI_SETSCREENSAVEACTIVE). It stays
 * until it is sent a close message or is killed. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <stdio.h>

static FILE *record;

static LRESULT CALLBACK listenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETTINGCHANGE:
        fprintf(record, "settingchange %llu\n", (unsigned long long)wParam);
        fflush(record);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

int wmain(int argc, wchar_t **argv) {
    if (argc != 2) {
        fwprintf(stderr, L"usage: setting_listener RECORD_FILE\n");
        return 2;
    }
    record = _wfopen(argv[1], L"wb");
    if (!record) return 2;

    WNDCLASSW windowClass = {0};
    windowClass.lpfnWndProc = listenerProc;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.lpszClassName = L"GlimmersetTestSettingListener";
    if (!RegisterClassW(&windowClass)) return 3;
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Setting listener", WS_OVERLAPPEDWINDOW,
                                  0, 0, 200, 100, NULL, NULL, windowClass.hInstance, NULL);
    if (!window) return 3;
    fprintf(record, "ready\n");
    fflush(record);

    MSG msg;
    while (GetMessageW(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    fclose(record);
    return 0;
}
