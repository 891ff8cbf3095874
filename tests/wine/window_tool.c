/* window_tool — small window queries and actions for the Wine tests.
 *
 *   window_tool.exe client TITLE   prints "x y w h": the client area of the top-level
 *                                   window titled TITLE, in screen coordinates
 *   window_tool.exe close TITLE    closes that window as its close box does
 *                                   (a system close command, posted)
 *
 * Exits 0 on success, 1 when there is no such window, 2 on a usage error. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <stdio.h>
#include <wchar.h>

int wmain(int argc, wchar_t **argv) {
    if (argc != 3) {
        fwprintf(stderr, L"usage: window_tool client|close TITLE\n");
        return 2;
    }
    HWND window = FindWindowW(NULL, argv[2]);
    if (!window) {
        fwprintf(stderr, L"window_tool: no window titled \"%ls\"\n", argv[2]);
        return 1;
    }
    if (wcscmp(argv[1], L"client") == 0) {
        RECT client;
        POINT origin = {0, 0};
        if (!GetClientRect(window, &client) || !ClientToScreen(window, &origin)) return 1;
        printf("%ld %ld %ld %ld\n", origin.x, origin.y, client.right - client.left, client.bottom - client.top);
        return 0;
    }
    if (wcscmp(argv[1], L"close") == 0) return PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
    fwprintf(stderr, L"window_tool: unknown action %ls\n", argv[1]);
    return 2;
}
