/* preview_host — plays the display settings' preview area for the saver's "/p" mode.
 *
 *   preview_host.exe SAVER GO_FILE
 *
 * Makes a top-level window with a 152 x 112 child, starts "SAVER /p <child handle>" and
 * checks that the saver puts exactly one child window of its own inside that child,
 * filling its 152 x 112 client area. Then it prints "AREA x y w h" (the child's client
 * area in screen coordinates) and "READY", and keeps its windows up until GO_FILE exists,
 * so that the caller can take a screenshot of the preview. Finally it destroys its window,
 * as the display settings do when they close, and checks that the saver ends with exit
 * code 0 within five seconds.
 *
 * Prints one PASS or FAIL line per check; exits 0 when every check passed, else 1. */
#include "host_checks.h"

#include <stdio.h>
#include <wchar.h>

enum { previewWidth = 152, previewHeight = 112 };

typedef struct {
    HWND parent;
    int direct;
} ChildCount;

static BOOL CALLBACK countDirectChildren(HWND window, LPARAM param) {
    ChildCount *count = (ChildCount *)param;
    if (GetParent(window) == count->parent) ++count->direct;
    return TRUE;
}

int wmain(int argc, wchar_t **argv) {
    if (argc != 3) {
        fwprintf(stderr, L"usage: preview_host SAVER GO_FILE\n");
        return 2;
    }
    const wchar_t *saver = argv[1];
    const wchar_t *goFile = argv[2];
    HINSTANCE instance = GetModuleHandleW(NULL);

    WNDCLASSW hostClass = {0};
    hostClass.lpfnWndProc = DefWindowProcW;
    hostClass.hInstance = instance;
    hostClass.hbrBackground = (HBRUSH)GetStockObject(GRAY_BRUSH);
    hostClass.lpszClassName = L"GlimmersetTestPreviewHost";
    WNDCLASSW areaClass = hostClass;
    /* The area is black, so that only the saver's own painting can light it. */
    areaClass.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    areaClass.lpszClassName = L"GlimmersetTestPreviewArea";
    if (!RegisterClassW(&hostClass) || !RegisterClassW(&areaClass)) {
        check(0, "register the host window classes");
        return 1;
    }
    HWND host = CreateWindowExW(0, hostClass.lpszClassName, L"Glimmerset preview host",
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 60, 60, 360, 300, NULL, NULL, instance, NULL);
    HWND area = host ? CreateWindowExW(0, areaClass.lpszClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 24, 24,
                                       previewWidth, previewHeight, host, NULL, instance, NULL)
                     : NULL;
    if (!area) {
        check(0, "create the host window and its preview area");
        return 1;
    }
    UpdateWindow(host);
    pump();

    PROCESS_INFORMATION process = {0};
    if (!startSaver(saver, L"/p ", area, &process)) return 1;

    /* The first start of a program in a fresh prefix can take a while. */
    HWND preview = NULL;
    ULONGLONG deadline = GetTickCount64() + 60000;
    while (!preview && GetTickCount64() < deadline) {
        preview = FindWindowExW(area, NULL, NULL, NULL);
        if (preview) break;
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) break;
        MsgWaitForMultipleObjects(0, NULL, FALSE, 50, QS_ALLINPUT);
        pump();
    }
    check(preview != NULL, "the saver made a child window inside the preview area");
    if (!preview) {
        DWORD code = 0;
        if (GetExitCodeProcess(process.hProcess, &code) && code != STILL_ACTIVE)
            printf("  the saver ended before it made its window, exit code %lu\n", code);
        TerminateProcess(process.hProcess, 1);
        return 1;
    }

    DWORD owner = 0;
    GetWindowThreadProcessId(preview, &owner);
    check(owner == process.dwProcessId, "the child window belongs to the saver's process");
    check((GetWindowLongW(preview, GWL_STYLE) & WS_CHILD) != 0, "the saver's window is a child window");
    /* The saver's window is made visible with its creation; give it a moment under load. */
    for (int i = 0; i < 100 && !IsWindowVisible(preview); ++i) {
        MsgWaitForMultipleObjects(0, NULL, FALSE, 20, QS_ALLINPUT);
        pump();
    }
    check(IsWindowVisible(preview), "the saver's window is visible");

    RECT client;
    GetClientRect(preview, &client);
    printf("  the saver's window: client %ldx%ld\n", client.right - client.left, client.bottom - client.top);
    check(client.right - client.left == previewWidth && client.bottom - client.top == previewHeight,
          "the saver's window is exactly 152x112");
    RECT placed;
    GetWindowRect(preview, &placed);
    POINT areaOrigin = {0, 0};
    ClientToScreen(area, &areaOrigin);
    check(placed.left == areaOrigin.x && placed.top == areaOrigin.y,
          "the saver's window sits at the top left of the preview area");

    ChildCount count = {area, 0};
    EnumChildWindows(area, countDirectChildren, (LPARAM)&count);
    check(count.direct == 1, "the preview area holds exactly one window");

    printf("AREA %ld %ld %d %d\n", areaOrigin.x, areaOrigin.y, previewWidth, previewHeight);
    printf("READY\n");
    fflush(stdout);

    /* Keep answering until the caller has looked at the screen. */
    deadline = GetTickCount64() + 120000;
    int go = 0;
    while (!go && GetTickCount64() < deadline) {
        go = GetFileAttributesW(goFile) != INVALID_FILE_ATTRIBUTES;
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) break;
        MsgWaitForMultipleObjects(0, NULL, FALSE, 50, QS_ALLINPUT);
        pump();
    }
    check(WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT, "the saver kept running while the preview was shown");
    if (!go) printf("  no go-ahead from the caller\n");

    return closeHostAndCheckTheEnd(host, &process);
}
