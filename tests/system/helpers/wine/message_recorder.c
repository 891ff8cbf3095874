/* message_recorder — a hidden top-level window that writes down the messages the Wine
 * tests are about: the saver's copy message to the outside launcher, and what a program
 * tells every window about changed system settings.
 *
 *   message_recorder.exe RECORD_FILE TITLE
 *
 * Makes a hidden top-level window titled exactly TITLE ("Vistamat Launcher" stands in for
 * the launcher, which the saver finds by its title; a broadcast reaches every top-level
 * window, shown or not), writes "ready" to RECORD_FILE once the window exists, then
 * appends one line for every message of interest:
 *   "copy WPARAM LPARAM" (unsigned and signed decimal) for every copy message;
 *   "settingchange WPARAM" for every WM_SETTINGCHANGE; WPARAM is the SystemParametersInfo
 *   action that changed (17 for SPI_SETSCREENSAVEACTIVE).
 * It stays until it is sent a close message or is killed. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <stdio.h>

static FILE *record;

static LRESULT CALLBACK recorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COPY:
        fprintf(record, "copy %llu %lld\n", (unsigned long long)wParam, (long long)lParam);
        fflush(record);
        return 0;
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
    if (argc != 3) {
        fwprintf(stderr, L"usage: message_recorder RECORD_FILE TITLE\n");
        return 2;
    }
    record = _wfopen(argv[1], L"wb");
    if (!record) return 2;

    WNDCLASSW windowClass = {0};
    windowClass.lpfnWndProc = recorderProc;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.lpszClassName = L"GlimmersetTestMessageRecorder";
    if (!RegisterClassW(&windowClass)) return 3;
    /* A plain top-level window that is never shown: it is found by its title, and it stays
     * out of the screenshots. */
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, argv[2], WS_OVERLAPPEDWINDOW,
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
