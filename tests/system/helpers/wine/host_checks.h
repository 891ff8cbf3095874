/* host_checks.h — what the Windows test hosts share: one PASS or FAIL line per check, a
 * message pump, and a wait for the saver's process that keeps the host's windows
 * answering (the saver sends to them, and a host that stops pumping would hang it). */
#ifndef GLIMMERSET_HOST_CHECKS_H
#define GLIMMERSET_HOST_CHECKS_H

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <stdio.h>
#include <wchar.h>

static int failures;

static void check(int ok, const char *what) {
    printf("%s: %s\n", ok ? "PASS" : "FAIL", what);
    fflush(stdout);
    if (!ok) ++failures;
}

static void pump(void) {
    MSG msg;
    while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

/* Waits for the process to end while keeping this thread's windows answering. */
static int waitForProcess(HANDLE process, DWORD timeoutMs) {
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        ULONGLONG now = GetTickCount64();
        if (now >= deadline) return WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
        DWORD r = MsgWaitForMultipleObjects(1, &process, FALSE, (DWORD)(deadline - now), QS_ALLINPUT);
        if (r == WAIT_OBJECT_0) return 1;
        pump();
    }
}

/* Starts "SAVER <mode><handle of window>" ("/p " or "/c:") and says so; 0 when it failed. */
static int startSaver(const wchar_t *saver, const wchar_t *mode, HWND window, PROCESS_INFORMATION *process) {
    wchar_t commandLine[1024];
    swprintf(commandLine, 1024, L"\"%ls\" %ls%llu", saver, mode, (unsigned long long)(UINT_PTR)window);
    STARTUPINFOW startup = {0};
    startup.cb = sizeof startup;
    if (!CreateProcessW(NULL, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, process)) {
        printf("FAIL: start the saver (error %lu)\n", GetLastError());
        return 0;
    }
    printf("started: %ls\n", commandLine);
    fflush(stdout);
    return 1;
}

/* Destroys the host window, as the display settings do when they close, and checks that
 * the saver ends with exit code 0 within five seconds. Returns the exit code for main. */
static int closeHostAndCheckTheEnd(HWND host, PROCESS_INFORMATION *process) {
    ULONGLONG closed = GetTickCount64();
    DestroyWindow(host);
    int ended = waitForProcess(process->hProcess, 5000);
    printf("  the saver %s %llu ms after the host window was destroyed\n", ended ? "ended" : "still ran",
           GetTickCount64() - closed);
    check(ended, "the saver ended within 5 seconds of the host window's destruction");
    if (ended) {
        DWORD code = 1;
        GetExitCodeProcess(process->hProcess, &code);
        printf("  exit code %lu\n", code);
        check(code == 0, "the saver ended with exit code 0");
    } else {
        TerminateProcess(process->hProcess, 1);
    }
    CloseHandle(process->hThread);
    CloseHandle(process->hProcess);
    return failures ? 1 : 0;
}

#endif
