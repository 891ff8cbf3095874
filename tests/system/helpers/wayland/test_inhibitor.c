/* test_inhibitor.c — a client that holds off idle for the Wayland system tests, as a video player
 * does: a small window of its own, shown, with a zwp_idle_inhibitor_v1 on its surface.
 * It says "ready" once the window is shown and the inhibitor made, and holds it until its
 * standard input ends (or it is ended), then lets go, says "released" and ends. */
#include <poll.h>
#include <stdio.h>
#include <unistd.h>
#include <wayland-client.h>

#include "client.h"
#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

enum { width = 64, height = 64 };

static struct wl_compositor *compositor;
static struct wl_shm *shm;
static struct xdg_wm_base *wm_base;
static struct zwp_idle_inhibit_manager_v1 *inhibit_manager;
static const struct client_global globals[] = {
    {&wl_compositor_interface, 1, (void **)&compositor},
    {&wl_shm_interface, 1, (void **)&shm},
    {&xdg_wm_base_interface, 1, (void **)&wm_base},
    {&zwp_idle_inhibit_manager_v1_interface, 1, (void **)&inhibit_manager},
    {NULL, 0, NULL},
};
static int configured;

static void on_ping(void *data, struct xdg_wm_base *base, uint32_t serial) {
    (void)data;
    xdg_wm_base_pong(base, serial);
}

static const struct xdg_wm_base_listener wm_base_listener = {on_ping};

static void on_surface_configure(void *data, struct xdg_surface *surface, uint32_t serial) {
    (void)data;
    xdg_surface_ack_configure(surface, serial);
    configured = 1;
}

static const struct xdg_surface_listener surface_listener = {on_surface_configure};

int main(void) {
    struct wl_registry *registry = NULL;
    struct wl_display *display = client_connect("test_inhibitor", globals, &registry);
    if (display == NULL) return 1;
    if (compositor == NULL || shm == NULL || wm_base == NULL || inhibit_manager == NULL) {
        fprintf(stderr, "test_inhibitor: the compositor lacks xdg-shell, wl_shm or the idle inhibitor\n");
        return 1;
    }
    xdg_wm_base_add_listener(wm_base, &wm_base_listener, NULL);
    struct wl_surface *surface = wl_compositor_create_surface(compositor);
    struct xdg_surface *xdg = xdg_wm_base_get_xdg_surface(wm_base, surface);
    xdg_surface_add_listener(xdg, &surface_listener, NULL);
    struct xdg_toplevel *toplevel = xdg_surface_get_toplevel(xdg);
    xdg_toplevel_set_title(toplevel, "idle inhibitor");
    wl_surface_commit(surface);
    while (!configured)
        if (wl_display_dispatch(display) < 0) return 1;
    /* Grey: the window is there to be visible, not to show anything. */
    struct wl_buffer *buffer = client_flat_buffer(shm, "test-inhibitor", width, height, 0x80808080u);
    if (buffer == NULL) return 1;
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_commit(surface);
    struct zwp_idle_inhibitor_v1 *inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(inhibit_manager, surface);
    if (wl_display_roundtrip(display) < 0) return 1;
    printf("ready\n");
    fflush(stdout);

    /* Holds the inhibitor, answering the compositor (its pings), until standard input ends. */
    struct pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    char line[64];
    for (;;) {
        wl_display_flush(display);
        if (poll(fds, 2, -1) < 0) break;
        if (fds[0].revents != 0 && wl_display_dispatch(display) < 0) break;
        if (fds[1].revents != 0 && read(STDIN_FILENO, line, sizeof line) <= 0) break;
    }
    zwp_idle_inhibitor_v1_destroy(inhibitor);
    xdg_toplevel_destroy(toplevel);
    xdg_surface_destroy(xdg);
    wl_surface_destroy(surface);
    wl_buffer_destroy(buffer);
    wl_display_roundtrip(display);
    printf("released\n");
    fflush(stdout);
    wl_display_disconnect(display);
    return 0;
}
