/* test_pointer.c — a pointer device for the sway tests. A headless compositor has no
 * pointer until a client makes one: this one makes a virtual pointer on the first seat,
 * says "ready", and then plays the lines it reads from standard input:
 *   move DX DY   relative motion, in compositor units
 *   click        the left button pressed and released
 * It ends at the end of its input, or when the compositor goes. */
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "client.h"
#include "virtual-pointer-unstable-v1-client-protocol.h"

static struct wl_seat *seat;
static struct zwlr_virtual_pointer_manager_v1 *manager;
static const struct client_global globals[] = {
    {&wl_seat_interface, 1, (void **)&seat},
    {&zwlr_virtual_pointer_manager_v1_interface, 1, (void **)&manager},
    {NULL, 0, NULL},
};

static uint32_t now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

int main(void) {
    struct wl_registry *registry = NULL;
    struct wl_display *display = client_connect("test_pointer", globals, &registry);
    if (display == NULL) return 1;
    if (manager == NULL) {
        fprintf(stderr, "test_pointer: the compositor offers no virtual pointer\n");
        return 1;
    }
    struct zwlr_virtual_pointer_v1 *pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    if (wl_display_roundtrip(display) < 0) return 1;
    printf("ready\n");
    fflush(stdout);

    char line[128];
    while (fgets(line, sizeof line, stdin) != NULL) {
        double dx = 0, dy = 0;
        if (sscanf(line, "move %lf %lf", &dx, &dy) == 2) {
            zwlr_virtual_pointer_v1_motion(pointer, now_ms(), wl_fixed_from_double(dx), wl_fixed_from_double(dy));
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (strncmp(line, "click", 5) == 0) {
            const uint32_t left = 0x110; /* BTN_LEFT */
            zwlr_virtual_pointer_v1_button(pointer, now_ms(), left, WL_POINTER_BUTTON_STATE_PRESSED);
            zwlr_virtual_pointer_v1_frame(pointer);
            zwlr_virtual_pointer_v1_button(pointer, now_ms(), left, WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else {
            fprintf(stderr, "test_pointer: unknown command: %s", line);
            continue;
        }
        if (wl_display_roundtrip(display) < 0) return 1;
        printf("done\n");
        fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(manager);
    if (seat != NULL) wl_seat_destroy(seat);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
