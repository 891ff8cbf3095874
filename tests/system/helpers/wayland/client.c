/* client.c — the Wayland test clients' connection and their flat-colour buffers
 * (see client.h). */
#define _GNU_SOURCE /* memfd_create */
#include "client.h"

#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

/* Connects a test client to the Wayland display, binds the globals it asks for and makes
   single-colour shared-memory buffers. The caller's table travels as listener data to on_global,
   which stores each bound proxy through its entry; an entry with a NULL interface ends the table.
   Buffers need a bound wl_shm, so connecting comes first. */
static void on_global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                      uint32_t version) {
    (void)version;
    /* Filled entries are skipped, so proxies must start as NULL, and a repeated interface goes to
       the next matching entry. */
    for (const struct client_global *g = data; g->interface != NULL; ++g)
        if (strcmp(interface, g->interface->name) == 0 && *g->proxy == NULL) {
            *g->proxy = wl_registry_bind(registry, name, g->interface, g->version);
            return;
        }
}

static void on_global_remove(void *data, struct wl_registry *registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {.global = on_global, .global_remove = on_global_remove};

struct wl_display *client_connect(const char *program, const struct client_global *globals,
                                  struct wl_registry **registry) {
    struct wl_display *display = wl_display_connect(NULL);
    if (display == NULL) {
        fprintf(stderr, "%s: no Wayland display\n", program);
        return NULL;
    }
    *registry = wl_display_get_registry(display);
    /* The table outlives the registry: the callers' tables are static. */
    wl_registry_add_listener(*registry, &registry_listener, (void *)globals);
    /* Waits until the announced globals have been handled; a proxy whose interface was not offered
       stays NULL. */
    wl_display_roundtrip(display);
    return display;
}

struct wl_buffer *client_flat_buffer(struct wl_shm *shm, const char *name, int width, int height, uint32_t colour) {
    const int stride = width * 4, bytes = stride * height;
    const int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) return NULL;
    /* A new memfd is empty, so it must get its size before its pages are written. */
    uint32_t *pixels = ftruncate(fd, bytes) == 0 ? mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                                                 : MAP_FAILED;
    if (pixels == MAP_FAILED) {
        close(fd);
        return NULL;
    }
    for (int i = 0; i < width * height; ++i) pixels[i] = colour;
    munmap(pixels, bytes);
    struct wl_shm_pool *pool = wl_shm_create_pool(shm, fd, bytes);
    struct wl_buffer *buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    /* The buffer keeps the pool's memory alive, and libwayland has duplicated the descriptor, so
       both can go. */
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}
