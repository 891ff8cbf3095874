/* settings_host — plays the display settings' window for the saver's "/c:HWND" start.
 *
 *   settings_host.exe SAVER TITLE
 *
 * Makes a top-level window away from the screen's centre, starts "SAVER /c:<its handle>"
 * and checks that the settings window (the top-level window titled TITLE) belongs to the
 * saver's process, is owned by the host window, is centred on it and holds a client area
 * of exactly 232 x 217. Then it destroys its window, as the display settings do when they
 * close, and checks that the saver ends with exit code 0 within five seconds.
 *
 * Prints one PASS or FAIL line per check; exits 0 when every check passed, else 1. */
#include "host_checks.h"

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

enum { clientWidth = 232, clientHeight = 217 };

typedef struct {
    const wchar_t *title;
    DWORD process;
    HWND found;
} Search;

static BOOL CALLBACK findSettingsWindow(HWND window, LPARAM param) {
    Search *search = (Search *)param;
    wchar_t title[256];
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != search->process || !GetWindowTextW(window, title, 256) || wcscmp(title, search->title) != 0)
        return TRUE;
    search->found = window;
    return FALSE;
}

int wmain(int argc, wchar_t **argv) {
    if (argc != 3) {
        fwprintf(stderr, L"usage: settings_host SAVER TITLE\n");
        return 2;
    }
    const wchar_t *saver = argv[1];
    HINSTANCE instance = GetModuleHandleW(NULL);

    WNDCLASSW hostClass = {0};
    hostClass.lpfnWndProc = DefWindowProcW;
    hostClass.hInstance = instance;
    hostClass.hbrBackground = (HBRUSH)GetStockObject(GRAY_BRUSH);
    hostClass.lpszClassName = L"GlimmersetTestSettingsHost";
    if (!RegisterClassW(&hostClass)) {
        check(0, "register the host window class");
        return 1;
    }
    /* Up and left of the screen's centre, so that centred on the host is not centred on
     * the screen. */
    HWND host = CreateWindowExW(0, hostClass.lpszClassName, L"Glimmerset settings host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                40, 30, 480, 400, NULL, NULL, instance, NULL);
    if (!host) {
        check(0, "create the host window");
        return 1;
    }
    UpdateWindow(host);
    pump();

    PROCESS_INFORMATION process = {0};
    if (!startSaver(saver, L"/c:", host, &process)) return 1;

    /* The first start of a program in a fresh prefix can take a while. */
    Search search = {argv[2], process.dwProcessId, NULL};
    ULONGLONG deadline = GetTickCount64() + 60000;
    while (GetTickCount64() < deadline) {
        EnumWindows(findSettingsWindow, (LPARAM)&search);
        if (search.found && IsWindowVisible(search.found)) break;
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) break;
        MsgWaitForMultipleObjects(0, NULL, FALSE, 50, QS_ALLINPUT);
        pump();
    }
    HWND settings = search.found;
    check(settings != NULL && IsWindowVisible(settings), "the saver showed its settings window");
    if (!settings) {
        DWORD code = 0;
        if (GetExitCodeProcess(process.hProcess, &code) && code != STILL_ACTIVE)
            printf("  the saver ended before it made its window, exit code %lu\n", code);
        TerminateProcess(process.hProcess, 1);
        return 1;
    }

    check(GetWindow(settings, GW_OWNER) == host, "the settings window is owned by the host window");
    RECT client, placed, hostRect;
    GetClientRect(settings, &client);
    GetWindowRect(settings, &placed);
    GetWindowRect(host, &hostRect);
    printf("  host %ld,%ld-%ld,%ld; settings window %ld,%ld-%ld,%ld, client %ldx%ld\n", hostRect.left, hostRect.top,
           hostRect.right, hostRect.bottom, placed.left, placed.top, placed.right, placed.bottom,
           client.right - client.left, client.bottom - client.top);
    check(client.right - client.left == clientWidth && client.bottom - client.top == clientHeight,
          "the settings window's client area is exactly 232x217");
    /* Centres compared doubled, so that odd sizes need no rounding; one pixel of slack. */
    long dx = (placed.left + placed.right) - (hostRect.left + hostRect.right);
    long dy = (placed.top + placed.bottom) - (hostRect.top + hostRect.bottom);
    check(labs(dx) <= 2 && labs(dy) <= 2, "the settings window is centred on the host window");

    return closeHostAndCheckTheEnd(host, &process);
}
