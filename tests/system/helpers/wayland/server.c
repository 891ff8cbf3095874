/* server.c — the test compositors' resources (see server.h). */
#include "server.h"

/* Creates a resource, then attaches its handlers, data and destructor in a second step. When
   creation fails DESTROY is never attached, so DATA still belongs to the caller, who must free it. */
struct wl_resource *server_resource(struct wl_client *client, const struct wl_interface *interface, int version,
                                    uint32_t id, const void *implementation, void *data,
                                    wl_resource_destroy_func_t destroy) {
    struct wl_resource *resource = wl_resource_create(client, interface, version, id);
    if (resource == NULL) {
        wl_client_post_no_memory(client);
        return NULL;
    }
    wl_resource_set_implementation(resource, implementation, data, destroy);
    return resource;
}
