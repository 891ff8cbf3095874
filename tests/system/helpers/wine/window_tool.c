/* window_tool — small window queries and actions for the Wine tests.
 *
 *   window_tool.exe client TITLE   prints "x y w h": the client area of the top-level
 *                                   window titled TITLE, in screen coordinates
 *   window_tool.exe close TITLE    closes that window as its close box does
 *                                   (a system close command, posted)
 *   window_tool.exe send TITLE MESSAGE WPARAM LPARAM
 *                                   sends that window a message, as any other program
 *                                   may (numbers in C notation: 0x815B), and prints the
 *                                   window's answer once it has handled it
 *
 * Exits 0 on success, 1 when there is no such window or it did not answer, 2 on a usage
 * error. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <stdio.h>
#include <wchar.h>

int wmain(int argc, wchar_t **argv) {
    int sending = argc == 6 && wcscmp(argv[1], L"send") == 0;
    if (argc != 3 && !sending) {
        fwprintf(stderr, L"usage: window_tool client|close TITLE, or window_tool send TITLE MESSAGE WPARAM LPARAM\n");
        return 2;
    }
    HWND window = FindWindowW(NULL, argv[2]);
    if (!window) {
        fwprintf(stderr, L"window_tool: no window titled \"%ls\"\n", argv[2]);
        return 1;
    }
    if (sending) {
        UINT message = (UINT)wcstoul(argv[3], NULL, 0);
        WPARAM w = (WPARAM)wcstoull(argv[4], NULL, 0);
        LPARAM l = (LPARAM)wcstoll(argv[5], NULL, 0);
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutW(window, message, w, l, SMTO_NORMAL, 10000, &answer)) {
            fwprintf(stderr, L"window_tool: the window did not answer message 0x%X (error %lu)\n", message, GetLastError());
            return 1;
        }
        printf("%llu\n", (unsigned long long)answer);
        return 0;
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
