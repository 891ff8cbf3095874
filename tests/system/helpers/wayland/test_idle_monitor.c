/* test_idle_monitor.c — a stand-in for GNOME's idle monitor (Mutter's
 * org.gnome.Mutter.IdleMonitor at /org/gnome/Mutter/IdleMonitor/Core) on a test's own
 * session bus, as much of it as the idle watcher uses: AddIdleWatch(t interval) -> u,
 * AddUserActiveWatch() -> u, RemoveWatch(u), and the WatchFired(u) signal. Idle and
 * activity come when the test says so, not from any input. Its misbehaviours, chosen by
 * an argument:
 *   --refuse-first-active   the first AddUserActiveWatch gets an error, later ones an id
 *   --silent                no call is ever answered (a monitor that hangs)
 * It says "ready" once it owns the name and one line per call it takes ("idle-watch N",
 * "active-watch N", "refused active-watch", "unanswered AddIdleWatch"), then plays the
 * lines it reads from standard input:
 *   idle      every idle watch fires
 *   active    every user-active watch fires, and is gone
 * answering "done" after each. It ends at the end of its input. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <systemd/sd-bus.h>

#include "bus_stand_in.h"

static const char *const path = "/org/gnome/Mutter/IdleMonitor/Core";
static const char *const interface = "org.gnome.Mutter.IdleMonitor";
enum { max_watches = 64 };
static uint32_t idle_watches[max_watches], active_watches[max_watches];
static int idle_count, active_count;
static uint32_t next_id = 1;
static int refuse_first_active, silent, active_calls;
static sd_bus_message *unanswered[max_watches];
static int unanswered_count;

static void say(const char *what, uint32_t id) {
    if (id != 0) printf("%s %u\n", what, id);
    else printf("%s\n", what);
    fflush(stdout);
}

/* A call kept without an answer: the caller's wait is all it gets. */
static int keep_unanswered(sd_bus_message *m, const char *member) {
    if (unanswered_count < max_watches) unanswered[unanswered_count++] = sd_bus_message_ref(m);
    printf("unanswered %s\n", member);
    fflush(stdout);
    return 1;
}

/* A new watch in WATCHES, answered with its id and said as "WHAT id". */
static int add_watch(sd_bus_message *m, uint32_t *watches, int *count, const char *what) {
    if (*count == max_watches) return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_LIMITS_EXCEEDED, "too many");
    watches[(*count)++] = next_id;
    say(what, next_id);
    return sd_bus_reply_method_return(m, "u", next_id++);
}

static int add_idle_watch(sd_bus_message *m, void *data, sd_bus_error *error) {
    (void)data;
    (void)error;
    uint64_t interval = 0;
    int r = sd_bus_message_read(m, "t", &interval);
    if (r < 0) return r;
    if (silent) return keep_unanswered(m, "AddIdleWatch");
    return add_watch(m, idle_watches, &idle_count, "idle-watch");
}

static int add_active_watch(sd_bus_message *m, void *data, sd_bus_error *error) {
    (void)data;
    if (silent) return keep_unanswered(m, "AddUserActiveWatch");
    if (refuse_first_active && active_calls++ == 0) {
        say("refused active-watch", 0);
        return sd_bus_error_set_const(error, SD_BUS_ERROR_FAILED, "the stand-in refuses its first user-active watch");
    }
    return add_watch(m, active_watches, &active_count, "active-watch");
}

static int remove_watch(sd_bus_message *m, void *data, sd_bus_error *error) {
    (void)data;
    (void)error;
    uint32_t id = 0;
    int r = sd_bus_message_read(m, "u", &id);
    if (r < 0) return r;
    for (int i = 0; i < idle_count; ++i)
        if (idle_watches[i] == id) idle_watches[i--] = idle_watches[--idle_count];
    for (int i = 0; i < active_count; ++i)
        if (active_watches[i] == id) active_watches[i--] = active_watches[--active_count];
    return sd_bus_reply_method_return(m, "");
}

static const sd_bus_vtable vtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("AddIdleWatch", "t", "u", add_idle_watch, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("AddUserActiveWatch", "", "u", add_active_watch, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("RemoveWatch", "u", "", remove_watch, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("WatchFired", "u", 0),
    SD_BUS_VTABLE_END,
};

static void fire(sd_bus *bus, const uint32_t *ids, int count) {
    for (int i = 0; i < count; ++i) sd_bus_emit_signal(bus, path, interface, "WatchFired", "u", ids[i]);
}

static void on_line(sd_bus *bus, const char *line) {
    if (strncmp(line, "idle", 4) == 0) {
        fire(bus, idle_watches, idle_count);
    } else if (strncmp(line, "active", 6) == 0) {
        fire(bus, active_watches, active_count);
        active_count = 0;
    }
}

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--refuse-first-active") == 0) refuse_first_active = 1;
        else if (strcmp(argv[i], "--silent") == 0) silent = 1;
        else {
            fprintf(stderr, "test_idle_monitor: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    sd_bus_slot *slot = NULL;
    sd_bus *bus = bus_stand_in_serve("test_idle_monitor", interface, &path, 1, vtable, &slot);
    if (bus == NULL) return 1;
    bus_stand_in_run(bus, on_line);
    for (int i = 0; i < unanswered_count; ++i) sd_bus_message_unref(unanswered[i]);
    bus_stand_in_close(bus, &slot, 1);
    return 0;
}
