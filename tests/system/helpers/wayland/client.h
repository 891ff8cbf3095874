/* client.h — what the Wayland test clients (test_pointer, test_inhibitor, test_notification)
 * share: the connection with its globals bound from one table, and a buffer of one flat
 * colour in shared memory. Each says its failures on stderr under its own name. */
#pragma once

#include <stdint.h>
#include <wayland-client.h>

/* One global a client binds: the first one of this interface the compositor offers, at
 * this version, stored in *proxy (left NULL when the compositor offers none). A table of
 * them ends with a NULL interface. */
struct client_global {
    const struct wl_interface *interface;
    uint32_t version;
    void **proxy;
};

/* Connects to the compositor of WAYLAND_DISPLAY and binds the table's globals, after one
 * roundtrip. NULL, with "PROGRAM: no Wayland display" on stderr, when there is none. The
 * registry is kept in *registry for the caller to destroy. */
struct wl_display *client_connect(const char *program, const struct client_global *globals,
                                  struct wl_registry **registry);

/* A WIDTH x HEIGHT XRGB8888 buffer every pixel of which is COLOUR; NULL when the shared
 * memory cannot be made. */
struct wl_buffer *client_flat_buffer(struct wl_shm *shm, const char *name, int width, int height, uint32_t colour);
