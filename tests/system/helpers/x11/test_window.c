/* test_window.c — a plain X client for the hack's system tests (tests/system/test_hack.py):
 * it makes a window for the hack to draw into, prints its id, and then obeys one command per
 * line on standard input:
 *   destroy        destroy the window (the hack must end cleanly)
 *   quit or EOF    leave (the window goes with the connection)
 *
 *   xhack_test_window [WIDTH HEIGHT [DEPTH]]     default 320 240, the screen's depth
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    const int width = argc > 2 ? atoi(argv[1]) : 320;
    const int height = argc > 2 ? atoi(argv[2]) : 240;
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "test_window: no X display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    int depth = argc > 3 ? atoi(argv[3]) : DefaultDepth(display, screen);
    XVisualInfo info;
    Visual* visual = DefaultVisual(display, screen);
    Colormap colormap = DefaultColormap(display, screen);
    if (depth != DefaultDepth(display, screen)) {
        if (!XMatchVisualInfo(display, screen, depth, TrueColor, &info)) {
            fprintf(stderr, "test_window: no %d-bit TrueColor visual\n", depth);
            return 1;
        }
        visual = info.visual;
        colormap = XCreateColormap(display, RootWindow(display, screen), visual, AllocNone);
    }
    XSetWindowAttributes attributes;
    memset(&attributes, 0, sizeof attributes);
    attributes.colormap = colormap;
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0, (unsigned)width,
                                        (unsigned)height, 0, depth, InputOutput, visual,
                                        CWColormap | CWBackPixel | CWBorderPixel, &attributes);
    XStoreName(display, window, "hack-test window");
    XMapWindow(display, window);
    XSync(display, False);
    printf("0x%lx\n", (unsigned long)window);
    fflush(stdout);

    char line[64];
    while (fgets(line, sizeof line, stdin)) {
        if (strncmp(line, "destroy", 7) == 0) {
            XDestroyWindow(display, window);
            XSync(display, False);
            printf("destroyed\n");
            fflush(stdout);
        } else if (strncmp(line, "quit", 4) == 0) {
            break;
        }
    }
    XCloseDisplay(display);
    return 0;
}
