/* open_recorder — stands in for the web browser in the Wine tests: the prefix's handler
 * for http and https addresses, so that the test can see what the saver asked the shell
 * to open.
 *
 *   open_recorder.exe RECORD_FILE ARGUMENTS...
 *
 * Appends one line "open ARGUMENTS" (UTF-8) to RECORD_FILE and ends at once. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <stdio.h>

int wmain(int argc, wchar_t **argv) {
    if (argc < 2) return 2;
    FILE *record = _wfopen(argv[1], L"ab");
    if (!record) return 2;
    fputs("open", record);
    for (int i = 2; i < argc; ++i) {
        char argument[4096];
        if (!WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, argument, sizeof argument, NULL, NULL)) return 2;
        fprintf(record, " %s", argument);
    }
    fputs("\n", record);
    fclose(record);
    return 0;
}
