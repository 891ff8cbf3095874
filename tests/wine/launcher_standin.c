/* launcher_standin — stands in for the outside launcher program in the Wine tests.
 *
 *   launcher_standin.exe RECORD_FILE
 *
 * Makes a hidden top-level window titled exactly "Vistamat Launcher" (found by its title,
 * as the saver looks for it), writes "ready" to RECORD_FILE once the window exists, then
 * appends one line "copy WPARAM LPARAM" (unsigned and signed decimal) for every copy
 * message it receives. It stays until it is sent a close message or is killed. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <stdio.h>

static FILE *record;

static LRESULT CALLBACK launcherProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COPY:
        fprintf(record, "copy %llu %lld\n", (unsigned long long)wParam, (long long)lParam);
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
        fwprintf(stderr, L"usage: launcher_standin RECORD_FILE\n");
        return 2;
    }
    record = _wfopen(argv[1], L"wb");
    if (!record) return 2;

    WNDCLASSW windowClass = {0};
    windowClass.lpfnWndProc = launcherProc;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.lpszClassName = L"GlimmersetTestLauncher";
    if (!RegisterClassW(&windowClass)) return 3;
    /* A plain top-level window that is never shown: the saver finds it by title, and it
     * stays out of the screenshots. */
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Vistamat Launcher", WS_OVERLAPPEDWINDOW,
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
