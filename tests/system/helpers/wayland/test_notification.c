/* test_notification.c — a notification for the sway tests, as a notification daemon
 * shows one: a small layer surface on the overlay layer, without keyboard interactivity,
 * put where the pointer rests (its top-left corner at X Y of the first output), so that it
 * takes the pointer from whatever was under it, but never the keyboard.
 *   test_notification X Y
 * The surface is made at once and says "ready", but shows nothing until told: sway 1.7
 * stacks an overlay surface by when it was made, not when it was first drawn, so a daemon
 * that made its surface before the show puts each new notification over the show. Then it
 * plays the lines it reads from standard input, saying "done" after each:
 *   show   the notification is drawn (mapped)
 *   hide   it is taken down again (unmapped)
 * It ends at the end of its input, or when the compositor goes. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

#include "client.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

enum { width = 240, height = 80 };
static const uint32_t colour = 0xffd0a020; /* amber: no saver picture is ever one flat block of it */

static struct wl_compositor *compositor;
static struct wl_shm *shm;
static struct zwlr_layer_shell_v1 *layer_shell;
static const struct client_global globals[] = {
    {&wl_compositor_interface, 1, (void **)&compositor},
    {&wl_shm_interface, 1, (void **)&shm},
    {&zwlr_layer_shell_v1_interface, 1, (void **)&layer_shell},
    {NULL, 0, NULL},
};
static int configured;

static void on_configure(void *data, struct zwlr_layer_surface_v1 *surface, uint32_t serial, uint32_t w, uint32_t h) {
    (void)data;
    (void)w;
    (void)h;
    zwlr_layer_surface_v1_ack_configure(surface, serial);
    configured = 1;
}

static void on_closed(void *data, struct zwlr_layer_surface_v1 *surface) {
    (void)data;
    (void)surface;
    exit(0);
}

static const struct zwlr_layer_surface_v1_listener layer_listener = {.configure = on_configure, .closed = on_closed};

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: test_notification X Y\n");
        return 2;
    }
    const int x = atoi(argv[1]), y = atoi(argv[2]);
    struct wl_registry *registry = NULL;
    struct wl_display *display = client_connect("test_notification", globals, &registry);
    if (display == NULL) return 1;
    if (compositor == NULL || shm == NULL || layer_shell == NULL) {
        fprintf(stderr, "test_notification: the compositor offers no layer shell\n");
        return 1;
    }
    struct wl_surface *surface = wl_compositor_create_surface(compositor);
    struct zwlr_layer_surface_v1 *layer = zwlr_layer_shell_v1_get_layer_surface(
        layer_shell, surface, NULL, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "notifications");
    zwlr_layer_surface_v1_add_listener(layer, &layer_listener, NULL);
    zwlr_layer_surface_v1_set_size(layer, width, height);
    zwlr_layer_surface_v1_set_anchor(layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    zwlr_layer_surface_v1_set_margin(layer, y, 0, 0, x);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer, 0); /* a notification never takes keys */
    wl_surface_commit(surface);
    while (!configured)
        if (wl_display_dispatch(display) < 0) return 1;
    struct wl_buffer *buffer = client_flat_buffer(shm, "test-notification", width, height, colour);
    if (buffer == NULL) return 1;
    printf("ready\n");
    fflush(stdout);

    char line[64];
    while (fgets(line, sizeof line, stdin) != NULL) {
        if (strncmp(line, "show", 4) == 0) {
            if (!configured) wl_surface_commit(surface); /* no buffer: asks for the configure */
            while (!configured)
                if (wl_display_dispatch(display) < 0) return 1;
            wl_surface_attach(surface, buffer, 0, 0);
            wl_surface_damage(surface, 0, 0, width, height);
        } else if (strncmp(line, "hide", 4) == 0) {
            wl_surface_attach(surface, NULL, 0, 0);
            configured = 0; /* an unmapped layer surface is configured anew before it is drawn again */
        } else {
            fprintf(stderr, "test_notification: unknown command: %s", line);
            continue;
        }
        wl_surface_commit(surface);
        if (wl_display_roundtrip(display) < 0) return 1;
        printf("done\n");
        fflush(stdout);
    }
    return 0;
}
