// errors.cpp — one message box, then the close request; out of memory, reported the
// program's way.
#include "shell/errors.h"

#include "platform/platform.h"
#include "shell/app.h"
#include "shell/worker.h"

void reportRuntimeError(const std::wstring& text) {
    WorkerControl* const waiting = workerWaitBegin();
    platform::messageBox(mainWindow, text, L"Process Runtime Error", platform::MessageIcon::Error);
    workerWaitEnd(waiting);
    // On the worker this close stops the worker inside the send: the code that failed
    // never continues.
    sendCloseToMainWindow();
}

void (*outOfMemoryReport)() = nullptr;

void reportOutOfMemory() {
    if (outOfMemoryReport != nullptr)
        outOfMemoryReport();
    else
        reportRuntimeError(L"Out of memory");
}
