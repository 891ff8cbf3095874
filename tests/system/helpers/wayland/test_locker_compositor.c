/* test_locker_compositor.c — a compositor as small as a screen locker's own, for
 * the sway tests: the one a locker runs its background program under offers only
 * wl_compositor, wl_shm, two named outputs (wl_output 4 and xdg-output) and the layer shell;
 * no seat and no xdg shell. It starts PROGRAM as its child with the connection handed over
 * in WAYLAND_SOCKET (one end of a socketpair) and checks, as the locker needs, that:
 *   - within a second every output has a layer surface of its full size with a buffer of
 *     that size;
 *   - within ten seconds every output shows the show (a buffer of many colours, not one
 *     flat colour);
 *   - the program is still running and presenting two seconds later;
 *   - once the connection is closed, it ends with code 0 within five seconds.
 * With --ends-itself the program is to end on its own instead, once every output shows the
 * show, with code 0 within fifteen seconds (a run that cannot go on on this connection).
 * It prints one "ok:" line per check and exits 0, or a "FAIL:" line and exits 1.
 *
 *   test_locker_compositor [--ends-itself] PROGRAM [ARGUMENT...] */
#define _GNU_SOURCE
#include <errno.h>
#include <signal.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <wayland-server.h>

#include "server.h"
#include "wlr-layer-shell-unstable-v1-server-protocol.h"
#include "xdg-output-unstable-v1-server-protocol.h"

/* Runs one child program against a small Wayland server and judges it by the buffers it commits.
   Requests gather pending state on a surface; surface_commit checks the buffer against the
   acknowledged size, has its colours counted into the output's record, and queues the frame
   callbacks. A timer, on_tick, answers those callbacks, reads the records and either stops the
   event loop or arms itself again. main sets up the socket, child and globals, runs the loop, then
   turns the recorded failure or the child's exit status into the printed result. Everything runs
   on one thread, so the shared statics need no locking. */
enum { OUTPUT_COUNT = 2, FRAME_MS = 16, PROMPT_MS = 1000, SHOW_MS = 10000, RUNNING_MS = 2000, END_MS = 5000 };
enum { OWN_END_MS = 15000 }; /* --ends-itself: by when the program has ended */
/* Compared with what distinct_colours counts, which is a sample of the pixels, so a picture must
   spread its colours widely enough for the sample to meet this many. */
enum { SHOW_COLOURS = 100 }; /* distinct colours in a sample that make a show, not a flat fill */

/* What one output has been seen to show. look_at_buffer writes the times and counts, on_tick and
   main read them; the times are those of now_ms, counted from just before the fork. */
struct output {
    const char *name;
    int width, height; /* pixels */
    int scale;
    struct wl_global *global;
    long long sized_ms;   /* when a buffer of its full size was first committed on it; -1 not yet */
    long long shown_ms;   /* when a buffer of many colours was first committed on it; -1 not yet */
    int colours;          /* the most colours seen in one of its buffers */
    long long presents;   /* buffers committed on it */
};

/* Sizes are in pixels, and the protocol's surface-local size is that divided by the scale: LOCK-2
   is configured as 2048/2 by 1536/2, which is 1024x768. The two times start at -1 because 0 is a
   valid time. */
static struct output outputs[OUTPUT_COUNT] = {
    {"LOCK-1", 1280, 720, 1, NULL, -1, -1, 0, 0},
    {"LOCK-2", 2048, 1536, 2, NULL, -1, -1, 0, 0},
};

/* The pending fields collect requests and take effect at the next commit, as wl_surface requires.
   The struct belongs to its wl_surface resource and is freed by free_surface. */
struct surface {
    struct wl_resource *resource;
    struct wl_resource *pending_buffer;
    /* Tells a commit that follows an attach from one that only carries other state. */
    bool buffer_attached;
    struct wl_resource *held_buffer; /* shown now: released when another replaces it */
    /* Linked into held_buffer's destroy signal exactly while held_buffer is set; the two must
       change together. */
    struct wl_listener held_destroyed;
    int pending_scale, scale;
    struct wl_list frames; /* wl_callback resources asked for with the next commit */
    struct layer_surface *layer;
};

/* The layer role of a surface. It and its surface point at each other, and either may be destroyed
   first, so each destructor clears the other's pointer. */
struct layer_surface {
    struct wl_resource *resource;
    struct surface *surface;
    struct output *output;
    bool configured; /* the first configure was sent */
    /* Zero until the first acknowledgement, so a buffer committed before it matches no size and is
       refused. */
    int acked_width, acked_height; /* the size of the last configure acknowledged */
};

static struct wl_display *display;
static struct wl_client *client;
/* Callbacks of all surfaces mixed, in commit order. unlink_callback takes one out when its
   resource is destroyed, so a client that leaves puts no dangling entries here. */
static struct wl_list due_frames; /* callbacks committed, answered at the next frame tick */
static struct timespec start;
/* NULL as long as nothing has failed; after the loop main decides by this alone whether the run
   went wrong. It points into failure_text once set. */
static const char *failure;
static char failure_text[256];

/* Milliseconds since start, on a clock that setting the system time does not move. The nanosecond
   part may be negative and still adds up: from 5.9 s to 7.1 s gives 2000 - 800 = 1200. */
static long long now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (t.tv_sec - start.tv_sec) * 1000LL + (t.tv_nsec - start.tv_nsec) / 1000000;
}

/* Records the first failure and ends the event loop; later ones do not replace it. A caller may
   format its message in failure_text itself, and then the copy is skipped, since snprintf must not
   read from the buffer it writes. */
static void fail(const char *what) {
    if (failure == NULL) {
        if (what != failure_text) snprintf(failure_text, sizeof failure_text, "%s", what);
        failure = failure_text;
    }
    wl_display_terminate(display);
}

/* The user data is the entry of outputs that bind_output attached, so this holds for wl_output
   resources only. */
static struct output *output_of(struct wl_resource *resource) {
    return resource != NULL ? wl_resource_get_user_data(resource) : NULL;
}

/* Serves every destroy request here. Freeing the data behind a resource is left to the destructor
   given to server_resource, which also runs when the client disconnects. */
static void destroy_resource(struct wl_client *c, struct wl_resource *resource) {
    (void)c;
    wl_resource_destroy(resource);
}

/* --- the picture: a sample of a buffer's distinct colours ------------------------------- */

static int distinct_colours(const uint32_t *pixels, int width, int height, int stride) {
    /* An open-addressed hash table. At most half its slots are ever filled, so the probing below
       always finds the colour or a free slot and ends. */
    enum { SLOTS = 4096 };
    /* Only used is cleared for each call: an entry of seen left by an earlier buffer is not read
       until its slot is marked again. */
    static uint32_t seen[SLOTS];
    static bool used[SLOTS];
    memset(used, 0, sizeof used);
    int count = 0;
    /* Every 7th row and 5th column are read: 103 rows of 256 pixels, 26368 samples, for a 1280x720
       buffer. */
    for (int y = 0; y < height; y += 7)
        for (int x = 0; x < width; x += 5) {
            /* The stride is in bytes and the pointer steps over 4-byte pixels, hence the division.
               The mask drops the top byte, which in XRGB8888 is not colour and could make equal
               colours differ. */
            const uint32_t colour = pixels[(size_t)y * (size_t)(stride / 4) + (size_t)x] & 0xffffffu;
            unsigned slot = (colour * 2654435761u) % SLOTS;
            while (used[slot] && seen[slot] != colour) slot = (slot + 1) % SLOTS;
            if (used[slot]) continue;
            /* The count stops at 2048, far above SHOW_COLOURS, so the cap does not change the
               verdict. */
            if (count == SLOTS / 2) return count; /* plenty */
            used[slot] = true;
            seen[slot] = colour;
            ++count;
        }
    return count;
}

/* A buffer committed on an output's layer surface: its size and its colours. */
static void look_at_buffer(struct layer_surface *layer, struct wl_resource *buffer) {
    struct output *output = layer->output;
    struct wl_shm_buffer *shm = wl_shm_buffer_get(buffer);
    /* A buffer that is not from wl_shm has no pixels to read here. */
    if (output == NULL || shm == NULL) return;
    const int width = wl_shm_buffer_get_width(shm), height = wl_shm_buffer_get_height(shm);
    /* Counted before the size is looked at, so the failure message can tell an output with
       wrong-sized buffers from one with none. */
    ++output->presents;
    /* The full pixel size is wanted, which is stricter than the check at commit: on LOCK-2 a
       1024x768 buffer at scale 1 has the configured size but does not count as sized. */
    if (width != output->width || height != output->height) return;
    if (output->sized_ms < 0) output->sized_ms = now_ms();
    /* The pool is memory the client can still shrink; between begin and end libwayland catches the
       fault such a read would raise and turns it into a protocol error for the client. */
    wl_shm_buffer_begin_access(shm);
    const int colours = distinct_colours(wl_shm_buffer_get_data(shm), width, height, wl_shm_buffer_get_stride(shm));
    wl_shm_buffer_end_access(shm);
    if (colours > output->colours) output->colours = colours;
    if (colours >= SHOW_COLOURS && output->shown_ms < 0) output->shown_ms = now_ms();
}

/* --- wl_surface ------------------------------------------------------------------------ */

static void surface_attach(struct wl_client *c, struct wl_resource *resource, struct wl_resource *buffer, int32_t x,
                           int32_t y) {
    (void)c;
    (void)x;
    (void)y;
    struct surface *surface = wl_resource_get_user_data(resource);
    /* Only noted here. The buffer is checked, read and held when the commit comes. */
    surface->pending_buffer = buffer;
    surface->buffer_attached = true;
}

/* Damage is ignored because look_at_buffer samples the whole buffer at each commit. */
static void surface_damage(struct wl_client *c, struct wl_resource *r, int32_t x, int32_t y, int32_t w, int32_t h) {
    (void)c, (void)r, (void)x, (void)y, (void)w, (void)h;
}

/* A callback goes from whichever list holds it (a client that leaves destroys them all). */
static void unlink_callback(struct wl_resource *callback) { wl_list_remove(wl_resource_get_link(callback)); }

/* The callback waits on the surface until a commit moves it to due_frames. It goes in at the tail,
   so callbacks are answered in the order they were asked for, and needs no handlers as wl_callback
   has no requests. */
static void surface_frame(struct wl_client *c, struct wl_resource *resource, uint32_t id) {
    struct surface *surface = wl_resource_get_user_data(resource);
    struct wl_resource *callback = server_resource(c, &wl_callback_interface, 1, id, NULL, NULL, unlink_callback);
    if (callback == NULL) return;
    wl_list_insert(surface->frames.prev, wl_resource_get_link(callback));
}

static void surface_set_region(struct wl_client *c, struct wl_resource *r, struct wl_resource *region) {
    (void)c, (void)r, (void)region;
}

/* Anchored to every edge with no size of its own: the output's whole size, surface-local. */
static void configure_layer(struct layer_surface *layer) {
    /* Set before the answer comes back, so further commits without a buffer do not send a second
       configure. */
    layer->configured = true;
    zwlr_layer_surface_v1_send_configure(layer->resource, wl_display_next_serial(display),
                                         (uint32_t)(layer->output->width / layer->output->scale),
                                         (uint32_t)(layer->output->height / layer->output->scale));
}

/* Gives the shown buffer back to the client, which may then draw into it again. The listener must
   leave the buffer's signal first, or it would stay linked to a buffer no longer tracked. */
static void release_held(struct surface *surface) {
    if (surface->held_buffer == NULL) return;
    wl_list_remove(&surface->held_destroyed.link);
    wl_buffer_send_release(surface->held_buffer);
    surface->held_buffer = NULL;
}

/* The client destroyed the buffer while it was held: it is forgotten without a release event,
   since its resource is going away. */
static void on_held_destroyed(struct wl_listener *listener, void *data) {
    (void)data;
    struct surface *surface = wl_container_of(listener, surface, held_destroyed);
    wl_list_remove(&surface->held_destroyed.link);
    surface->held_buffer = NULL;
}

/* Each surface has one listener, so the old buffer has to be let go before the listener is linked
   to the new one; linking it twice would corrupt both lists. */
static void hold_buffer(struct surface *surface, struct wl_resource *buffer) {
    release_held(surface);
    surface->held_buffer = buffer;
    surface->held_destroyed.notify = on_held_destroyed;
    wl_resource_add_destroy_listener(buffer, &surface->held_destroyed);
}

/* Applies the pending state. A buffer is validated first, and a protocol error returns before
   anything is applied. The first commit on a layer surface carries no buffer and is answered with
   the configure that allows one. */
static void surface_commit(struct wl_client *c, struct wl_resource *resource) {
    (void)c;
    struct surface *surface = wl_resource_get_user_data(resource);
    struct layer_surface *layer = surface->layer;
    if (surface->buffer_attached && surface->pending_buffer != NULL) {
        if (layer == NULL || !layer->configured) {
            wl_resource_post_error(resource, 0, "a buffer before the layer surface's first configure");
            return;
        }
        /* The locker hands the surface on to its own compositor, which holds a surface of
         * another size than the one configured for a protocol error. */
        struct wl_shm_buffer *shm = wl_shm_buffer_get(surface->pending_buffer);
        const int scale = surface->pending_scale;
        /* The remainders are checked because the division rounds down: at scale 2 a width of 2049
           would otherwise pass as the 1024 configured for LOCK-2. */
        if (shm == NULL || wl_shm_buffer_get_width(shm) % scale != 0 || wl_shm_buffer_get_height(shm) % scale != 0 ||
            wl_shm_buffer_get_width(shm) / scale != layer->acked_width ||
            wl_shm_buffer_get_height(shm) / scale != layer->acked_height) {
            wl_resource_post_error(resource, 0, "the surface's size is not the one configured");
            return;
        }
        look_at_buffer(layer, surface->pending_buffer);
        hold_buffer(surface, surface->pending_buffer); /* as a compositor that shows it would */
    }
    surface->scale = surface->pending_scale;
    surface->buffer_attached = false;
    surface->pending_buffer = NULL;
    /* Appends this surface's callbacks behind those already due. The surface's list head still
       points at the moved entries afterwards, so it must be initialised again before the next
       frame request. */
    wl_list_insert_list(due_frames.prev, &surface->frames);
    wl_list_init(&surface->frames);
    if (layer != NULL && !layer->configured) configure_layer(layer);
}

static void surface_set_transform(struct wl_client *c, struct wl_resource *r, int32_t t) { (void)c, (void)r, (void)t; }
static void surface_set_scale(struct wl_client *c, struct wl_resource *resource, int32_t scale) {
    (void)c;
    struct surface *surface = wl_resource_get_user_data(resource);
    /* Kept until the commit, where the buffer's size is divided by it. It stays in force for later
       commits, unlike the attached buffer. */
    surface->pending_scale = scale;
}
static void surface_damage_buffer(struct wl_client *c, struct wl_resource *r, int32_t x, int32_t y, int32_t w,
                                  int32_t h) {
    (void)c, (void)r, (void)x, (void)y, (void)w, (void)h;
}

static const struct wl_surface_interface surface_requests = {
    .destroy = destroy_resource,
    .attach = surface_attach,
    .damage = surface_damage,
    .frame = surface_frame,
    .set_opaque_region = surface_set_region,
    .set_input_region = surface_set_region,
    .commit = surface_commit,
    .set_buffer_transform = surface_set_transform,
    .set_buffer_scale = surface_set_scale,
    .damage_buffer = surface_damage_buffer,
};

/* Runs on the destroy request and on disconnect. Only callbacks not yet committed are destroyed
   here; those already in due_frames no longer belong to the surface and are answered at the next
   tick. */
static void free_surface(struct wl_resource *resource) {
    struct surface *surface = wl_resource_get_user_data(resource);
    struct wl_resource *callback, *next;
    wl_resource_for_each_safe(callback, next, &surface->frames) wl_resource_destroy(callback);
    release_held(surface);
    /* The layer surface may live on after this, and its own destructor looks at this pointer. */
    if (surface->layer != NULL) surface->layer->surface = NULL;
    free(surface);
}

/* --- wl_compositor --------------------------------------------------------------------- */

static void create_surface(struct wl_client *c, struct wl_resource *resource, uint32_t id) {
    /* Zeroed memory gives a surface with no buffer, no held buffer and no layer; the list head and
       the scales need values of their own below. */
    struct surface *surface = calloc(1, sizeof *surface);
    if (surface == NULL) {
        wl_client_post_no_memory(c);
        return;
    }
    wl_list_init(&surface->frames);
    surface->pending_scale = surface->scale = 1;
    surface->resource = server_resource(c, &wl_surface_interface, wl_resource_get_version(resource), id,
                                        &surface_requests, surface, free_surface);
    /* No resource means free_surface will never run, so the memory is given back here. */
    if (surface->resource == NULL) free(surface);
}

/* Regions are accepted and forgotten. add and subtract take the same arguments as damage, so the
   handler that ignores them serves for both. */
static const struct wl_region_interface region_requests = {
    .destroy = destroy_resource,
    .add = (void (*)(struct wl_client *, struct wl_resource *, int32_t, int32_t, int32_t, int32_t))surface_damage,
    .subtract = (void (*)(struct wl_client *, struct wl_resource *, int32_t, int32_t, int32_t, int32_t))surface_damage,
};

static void create_region(struct wl_client *c, struct wl_resource *resource, uint32_t id) {
    server_resource(c, &wl_region_interface, wl_resource_get_version(resource), id, &region_requests, NULL, NULL);
}

static const struct wl_compositor_interface compositor_requests = {
    .create_surface = create_surface,
    .create_region = create_region,
};

static void bind_compositor(struct wl_client *c, void *data, uint32_t version, uint32_t id) {
    (void)data;
    server_resource(c, &wl_compositor_interface, (int)version, id, &compositor_requests, NULL, NULL);
}

/* --- wl_output and xdg-output ---------------------------------------------------------- */

static void release_output(struct wl_client *c, struct wl_resource *resource) { destroy_resource(c, resource); }
static const struct wl_output_interface output_requests = {.release = release_output};

/* Describes the output as soon as it is bound. The mode is in pixels, with the scale sent apart
   from it. */
static void bind_output(struct wl_client *c, void *data, uint32_t version, uint32_t id) {
    struct output *output = data;
    struct wl_resource *resource = server_resource(c, &wl_output_interface, (int)version, id, &output_requests, output, NULL);
    if (resource == NULL) return;
    wl_output_send_geometry(resource, 0, 0, 0, 0, WL_OUTPUT_SUBPIXEL_UNKNOWN, "test", "locker output",
                            WL_OUTPUT_TRANSFORM_NORMAL);
    wl_output_send_mode(resource, WL_OUTPUT_MODE_CURRENT, output->width, output->height, 60000);
    /* An event newer than the version the client bound would break the protocol, so each is sent
       only from the version that has it. The done event goes last because it tells the client the
       description is complete. */
    if (version >= WL_OUTPUT_SCALE_SINCE_VERSION) wl_output_send_scale(resource, output->scale);
    if (version >= WL_OUTPUT_NAME_SINCE_VERSION) wl_output_send_name(resource, output->name);
    if (version >= WL_OUTPUT_DONE_SINCE_VERSION) wl_output_send_done(resource);
}

static const struct zxdg_output_v1_interface xdg_output_requests = {.destroy = destroy_resource};

static void get_xdg_output(struct wl_client *c, struct wl_resource *resource, uint32_t id, struct wl_resource *wl_output) {
    struct output *output = output_of(wl_output);
    const int version = wl_resource_get_version(resource);
    struct wl_resource *xdg = server_resource(c, &zxdg_output_v1_interface, version, id, &xdg_output_requests, output, NULL);
    if (xdg == NULL) return;
    /* The outputs stand side by side in logical coordinates: LOCK-1 at x 0, LOCK-2 at 1280/1 =
       1280, with a logical size of 1024x768. */
    zxdg_output_v1_send_logical_position(xdg, output == &outputs[0] ? 0 : outputs[0].width / outputs[0].scale, 0);
    zxdg_output_v1_send_logical_size(xdg, output->width / output->scale, output->height / output->scale);
    if (version >= ZXDG_OUTPUT_V1_NAME_SINCE_VERSION) zxdg_output_v1_send_name(xdg, output->name);
    if (version >= ZXDG_OUTPUT_V1_DESCRIPTION_SINCE_VERSION) zxdg_output_v1_send_description(xdg, "locker output");
    /* The protocol deprecates this event from version 3 on, so only older clients are sent it. */
    if (version < 3) zxdg_output_v1_send_done(xdg);
}

static const struct zxdg_output_manager_v1_interface xdg_output_manager_requests = {
    .destroy = destroy_resource,
    .get_xdg_output = get_xdg_output,
};

static void bind_xdg_output_manager(struct wl_client *c, void *data, uint32_t version, uint32_t id) {
    (void)data;
    server_resource(c, &zxdg_output_manager_v1_interface, (int)version, id, &xdg_output_manager_requests, NULL, NULL);
}

/* --- the layer shell ------------------------------------------------------------------- */

static void layer_set_size(struct wl_client *c, struct wl_resource *r, uint32_t w, uint32_t h) { (void)c, (void)r, (void)w, (void)h; }
/* Size, anchor, zone, margin, keyboard and layer requests are accepted without effect:
   configure_layer sends the output's full size whatever was asked for. */
static void layer_set_anchor(struct wl_client *c, struct wl_resource *r, uint32_t a) { (void)c, (void)r, (void)a; }
static void layer_set_zone(struct wl_client *c, struct wl_resource *r, int32_t z) { (void)c, (void)r, (void)z; }
static void layer_set_margin(struct wl_client *c, struct wl_resource *r, int32_t t, int32_t ri, int32_t b, int32_t l) {
    (void)c, (void)r, (void)t, (void)ri, (void)b, (void)l;
}
static void layer_set_keyboard(struct wl_client *c, struct wl_resource *r, uint32_t k) { (void)c, (void)r, (void)k; }
static void layer_get_popup(struct wl_client *c, struct wl_resource *resource, struct wl_resource *popup) {
    (void)c;
    (void)popup;
    wl_resource_post_error(resource, ZWLR_LAYER_SHELL_V1_ERROR_ROLE, "this compositor makes no popups");
}
/* The serial need not be matched to a configure, because an output's size never changes and each
   layer surface is configured once. For LOCK-2 this stores 1024x768, which surface_commit then
   demands. */
static void layer_ack_configure(struct wl_client *c, struct wl_resource *resource, uint32_t serial) {
    (void)c;
    (void)serial;
    struct layer_surface *layer = wl_resource_get_user_data(resource);
    layer->acked_width = layer->output->width / layer->output->scale;
    layer->acked_height = layer->output->height / layer->output->scale;
}
static void layer_set_layer(struct wl_client *c, struct wl_resource *r, uint32_t l) { (void)c, (void)r, (void)l; }

static const struct zwlr_layer_surface_v1_interface layer_surface_requests = {
    .set_size = layer_set_size,
    .set_anchor = layer_set_anchor,
    .set_exclusive_zone = layer_set_zone,
    .set_margin = layer_set_margin,
    .set_keyboard_interactivity = layer_set_keyboard,
    .get_popup = layer_get_popup,
    .ack_configure = layer_ack_configure,
    .destroy = destroy_resource,
    .set_layer = layer_set_layer,
};

/* The surface outlives its role here; with the pointer cleared it can be given a new layer
   surface, and a buffer committed without one is refused. */
static void free_layer_surface(struct wl_resource *resource) {
    struct layer_surface *layer = wl_resource_get_user_data(resource);
    if (layer->surface != NULL) layer->surface->layer = NULL;
    free(layer);
}

/* Gives a surface its layer role on one output. Nothing is configured yet: that waits for the
   surface's next commit. */
static void get_layer_surface(struct wl_client *c, struct wl_resource *resource, uint32_t id,
                              struct wl_resource *surface_resource, struct wl_resource *output_resource, uint32_t layer_kind,
                              const char *name_space) {
    (void)layer_kind;
    (void)name_space;
    struct surface *surface = wl_resource_get_user_data(surface_resource);
    /* The locker gives every output its own surface: one left to the compositor's choice
     * would be placed on an output the program does not know. */
    if (output_resource == NULL) {
        wl_resource_post_error(resource, ZWLR_LAYER_SHELL_V1_ERROR_INVALID_LAYER, "a layer surface without an output");
        return;
    }
    if (surface->layer != NULL) {
        wl_resource_post_error(resource, ZWLR_LAYER_SHELL_V1_ERROR_ROLE, "the surface already has a role");
        return;
    }
    struct layer_surface *layer = calloc(1, sizeof *layer);
    if (layer == NULL) {
        wl_client_post_no_memory(c);
        return;
    }
    layer->resource = server_resource(c, &zwlr_layer_surface_v1_interface, wl_resource_get_version(resource), id,
                                      &layer_surface_requests, layer, free_layer_surface);
    /* The destructor was not attached, so the struct is freed by hand. The surface has not been
       linked to it yet and needs no undoing. */
    if (layer->resource == NULL) {
        free(layer);
        return;
    }
    layer->surface = surface;
    layer->output = output_of(output_resource);
    surface->layer = layer;
}

static const struct zwlr_layer_shell_v1_interface layer_shell_requests = {
    .get_layer_surface = get_layer_surface,
    .destroy = destroy_resource,
};

static void bind_layer_shell(struct wl_client *c, void *data, uint32_t version, uint32_t id) {
    (void)data;
    server_resource(c, &zwlr_layer_shell_v1_interface, (int)version, id, &layer_shell_requests, NULL, NULL);
}

/* --- the run: frame ticks and the checks ---------------------------------------------- */

static pid_t child;
static struct wl_event_source *tick_timer;
/* Set together with shown_all_ms, at the first tick that finds every output showing the show;
   on_tick later compares against it to see whether presenting went on. */
static long long presents_at_show = -1; /* every output's presents once all show the show */
static long long shown_all_ms = -1;

static long long all_presents(void) {
    long long n = 0;
    for (int i = 0; i < OUTPUT_COUNT; ++i) n += outputs[i].presents;
    return n;
}

static bool ends_itself;
/* Filled when child_running reaps the program. With --ends-itself main reads the exit code from
   here after the loop. */
static int child_status;
static bool child_reaped;
/* Also reaps the program once it has ended. The result is remembered, since a second waitpid on a
   reaped child fails and its process id may be used again by another process. */
static bool child_running(void) {
    if (child_reaped) return false;
    const pid_t done = waitpid(child, &child_status, WNOHANG);
    child_reaped = done == child;
    return done == 0;
}

/* One tick: answers the waiting frame callbacks, then goes through the checks in order of their
   deadlines. Each path that returns early has ended the loop; only the last lines arm the timer
   again. */
static int on_tick(void *data) {
    (void)data;
    struct wl_resource *callback, *next;
    const uint32_t time = (uint32_t)now_ms();
    /* Destroying a callback unlinks it from this list through unlink_callback, so the loop has to
       fetch the next entry beforehand. */
    wl_resource_for_each_safe(callback, next, &due_frames) {
        wl_callback_send_done(callback, time);
        wl_resource_destroy(callback);
    }
    wl_list_init(&due_frames);
    wl_display_flush_clients(display);

    const long long t = now_ms();
    /* An end is acceptable only in this mode and only after an earlier tick saw the show on every
       output; any other end falls through to the failure below. */
    if (!child_running() && ends_itself && shown_all_ms >= 0) {
        wl_display_terminate(display); /* ended after showing the show: its code is looked at next */
        return 0;
    }
    if (!child_running()) {
        snprintf(failure_text, sizeof failure_text, "the program ended (%s %d) while the locker still held its connection",
                 WIFEXITED(child_status) ? "code" : "signal",
                 WIFEXITED(child_status) ? WEXITSTATUS(child_status) : WTERMSIG(child_status));
        fail(failure_text);
        return 0;
    }
    bool sized = true, shown = true;
    for (int i = 0; i < OUTPUT_COUNT; ++i) {
        /* A buffer that came late counts as missing. One committed at 990 ms passes even if the
           tick that looks at it runs at 1005 ms; one committed at 1003 ms does not. */
        sized = sized && outputs[i].sized_ms >= 0 && outputs[i].sized_ms <= PROMPT_MS;
        shown = shown && outputs[i].shown_ms >= 0;
    }
    if (t > PROMPT_MS && !sized) {
        /* Names the first output that missed the deadline, using the same condition as above. */
        for (int i = 0; i < OUTPUT_COUNT; ++i)
            if (outputs[i].sized_ms < 0 || outputs[i].sized_ms > PROMPT_MS) {
                snprintf(failure_text, sizeof failure_text,
                         "%s (%dx%d) had no buffer of its size within %d ms (%lld buffers seen on it)",
                         outputs[i].name, outputs[i].width, outputs[i].height, PROMPT_MS, outputs[i].presents);
                break;
            }
        fail(failure_text);
        return 0;
    }
    /* The moment is taken once; the two seconds of further running are measured from it. */
    if (shown && shown_all_ms < 0) {
        shown_all_ms = t;
        presents_at_show = all_presents();
    }
    if (t > SHOW_MS && !shown) {
        for (int i = 0; i < OUTPUT_COUNT; ++i)
            if (outputs[i].shown_ms < 0) {
                snprintf(failure_text, sizeof failure_text,
                         "%s showed no picture of %d colours or more within %d ms (at most %d in one buffer)",
                         outputs[i].name, SHOW_COLOURS, SHOW_MS, outputs[i].colours);
                break;
            }
        fail(failure_text);
        return 0;
    }
    if (ends_itself && t > OWN_END_MS) {
        fail("the program still ran 15 s after its start");
        return 0;
    }
    /* If the show was complete at 1200 ms, the first tick from 3200 ms on decides. The sums over
       both outputs are compared, so at least one buffer must have been committed on either of them
       since. */
    if (!ends_itself && shown_all_ms >= 0 && t >= shown_all_ms + RUNNING_MS) {
        if (all_presents() <= presents_at_show) {
            fail("the program stopped presenting after its first pictures");
            return 0;
        }
        wl_display_terminate(display); /* every check before the end has passed */
        return 0;
    }
    /* Event loop timers fire once, so without this the frame callbacks and the checks would stop. */
    wl_event_source_timer_update(tick_timer, FRAME_MS);
    return 0;
}

/* Polls for the program's end every 20 ms until END_MS has passed. Returns 1 with its status in
   *status, 0 when time ran out, -1 when waitpid failed; an interrupted waitpid is tried again. */
static int wait_for_end(int *status) {
    const long long deadline = now_ms() + END_MS;
    while (now_ms() < deadline) {
        const pid_t done = waitpid(child, status, WNOHANG);
        if (done == child) return 1;
        if (done < 0 && errno != EINTR) return -1;
        usleep(20000);
    }
    return 0;
}

int main(int argc, char **argv) {
    ends_itself = argc > 1 && strcmp(argv[1], "--ends-itself") == 0;
    /* Shifts the arguments so that argv[1] is the program in both modes. */
    if (ends_itself) --argc, ++argv;
    if (argc < 2) {
        fprintf(stderr, "usage: test_locker_compositor [--ends-itself] PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    int fds[2];
    /* fds[0] is the server's end and fds[1] the program's. Both close on exec: if the program
       inherited fds[0] it would hold its own peer open and never see the connection close. */
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        perror("test_locker_compositor: socketpair");
        return 1;
    }
    /* Taken before the fork, so the deadlines include the time the program needs to start. */
    clock_gettime(CLOCK_MONOTONIC, &start);
    /* The program may write before the server below exists; the socket keeps what it sends until
       the loop reads it. */
    child = fork();
    if (child < 0) {
        perror("test_locker_compositor: fork");
        return 1;
    }
    if (child == 0) {
        /* The child's end stays open across exec; no display name to fall back on. */
        const int fd = dup(fds[1]);
        char text[16];
        snprintf(text, sizeof text, "%d", fd);
        setenv("WAYLAND_SOCKET", text, 1);
        unsetenv("WAYLAND_DISPLAY");
        execvp(argv[1], argv + 1);
        perror("test_locker_compositor: exec");
        /* Leaves without running exit handlers or flushing stdio buffers copied from the parent.
           The parent then sees the program end with code 127. */
        _exit(127);
    }
    /* The server keeps no copy of the program's end, so it sees the connection close when the
       program goes. */
    close(fds[1]);

    display = wl_display_create();
    if (display == NULL) return 1;
    /* Must come before the loop runs, since the first tick already walks this list. */
    wl_list_init(&due_frames);
    wl_global_create(display, &wl_compositor_interface, 4, NULL, bind_compositor);
    wl_display_init_shm(display);
    for (int i = 0; i < OUTPUT_COUNT; ++i)
        outputs[i].global = wl_global_create(display, &wl_output_interface, 4, &outputs[i], bind_output);
    wl_global_create(display, &zxdg_output_manager_v1_interface, 3, NULL, bind_xdg_output_manager);
    wl_global_create(display, &zwlr_layer_shell_v1_interface, 4, NULL, bind_layer_shell);
    /* The client is made directly from the socket; the display listens on no named socket, so this
       is its one connection. */
    client = wl_client_create(display, fds[0]);
    if (client == NULL) return 1;
    tick_timer = wl_event_loop_add_timer(wl_display_get_event_loop(display), on_tick, NULL);
    wl_event_source_timer_update(tick_timer, FRAME_MS);
    wl_display_run(display);

    if (failure != NULL) {
        printf("FAIL: %s\n", failure);
        /* The program is killed only if it has not been reaped, and then waited for, so a failed
           run leaves no process behind. */
        if (child_running()) {
            kill(child, SIGKILL);
            waitpid(child, NULL, 0);
        }
        return 1;
    }
    /* Without a failure the loop ends only after both outputs were sized and shown, so the times
       printed here are set. */
    for (int i = 0; i < OUTPUT_COUNT; ++i)
        printf("ok: %s (%dx%d): a buffer of its size after %lld ms, the show (%d colours) after %lld ms\n",
               outputs[i].name, outputs[i].width, outputs[i].height, outputs[i].sized_ms, outputs[i].colours,
               outputs[i].shown_ms);
    if (ends_itself) {
        /* The tick that ended the loop has already reaped the program, so its status is ready
           without another wait. */
        if (!WIFEXITED(child_status) || WEXITSTATUS(child_status) != 0) {
            printf("FAIL: the program ended with %s %d\n", WIFEXITED(child_status) ? "code" : "signal",
                   WIFEXITED(child_status) ? WEXITSTATUS(child_status) : WTERMSIG(child_status));
            return 1;
        }
        printf("ok: the program ended on its own with code 0 after %lld ms\n", now_ms());
        return 0;
    }
    printf("ok: still running and presenting %d ms later\n", RUNNING_MS);
    /* Destroys the client's resources, which runs the destructors above, and closes the server's
       end. It has to precede the wait, because this close is what the program is expected to react
       to. */
    wl_client_destroy(client); /* the locker lets go: the connection closes */
    int status = 0;
    const int ended = wait_for_end(&status);
    if (ended <= 0) {
        printf("FAIL: the program still ran %d ms after its connection closed\n", END_MS);
        kill(child, SIGKILL);
        waitpid(child, NULL, 0);
        return 1;
    }
    /* An end within the time is not enough: death by a signal or a nonzero code fails as well. */
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        printf("FAIL: after its connection closed the program ended with %s %d\n",
               WIFEXITED(status) ? "code" : "signal", WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
        return 1;
    }
    printf("ok: the connection closed, the program ended with code 0\n");
    wl_display_destroy(display);
    return 0;
}
