/* test_bare_compositor.c — a Wayland compositor that offers no layer shell, as GNOME's
 * does not, for the sway tests: wl_compositor and wl_shm on the socket named by its
 * argument (in XDG_RUNTIME_DIR), until it is ended. It shows nothing; a client may bind
 * its globals and leave. */
#include <stdio.h>
#include <wayland-server.h>

#include "server.h"

static void refuse_surface(struct wl_client *client, struct wl_resource *resource, uint32_t id) {
    (void)client;
    (void)id;
    wl_resource_post_error(resource, 0, "this test compositor makes no surfaces");
}

static void refuse_region(struct wl_client *client, struct wl_resource *resource, uint32_t id) {
    (void)client;
    (void)id;
    wl_resource_post_error(resource, 0, "this test compositor makes no regions");
}

static const struct wl_compositor_interface compositor_requests = {refuse_surface, refuse_region};

static void bind_compositor(struct wl_client *client, void *data, uint32_t version, uint32_t id) {
    (void)data;
    server_resource(client, &wl_compositor_interface, (int)version, id, &compositor_requests, NULL, NULL);
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: test_bare_compositor SOCKET_NAME\n");
        return 2;
    }
    struct wl_display *display = wl_display_create();
    if (display == NULL || wl_display_add_socket(display, argv[1]) != 0) {
        fprintf(stderr, "test_bare_compositor: cannot serve on %s\n", argv[1]);
        return 1;
    }
    wl_global_create(display, &wl_compositor_interface, 4, NULL, bind_compositor);
    wl_display_init_shm(display);
    printf("ready\n");
    fflush(stdout);
    wl_display_run(display);
    wl_display_destroy(display);
    return 0;
}
