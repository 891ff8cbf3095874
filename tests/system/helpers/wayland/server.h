/* server.h — what the test compositors (test_bare_compositor, test_locker_compositor) share:
 * a protocol object made for a client's request or bind, or the client told it is out of
 * memory. */
#pragma once

#include <stdint.h>
#include <wayland-server.h>

/* A resource of INTERFACE at VERSION with id ID, served by IMPLEMENTATION with DATA and
 * DESTROY; NULL, with the client told of no memory, when it cannot be made. */
struct wl_resource *server_resource(struct wl_client *client, const struct wl_interface *interface, int version,
                                    uint32_t id, const void *implementation, void *data,
                                    wl_resource_destroy_func_t destroy);
