/* test_session_manager.c — a stand-in for GNOME's session manager on a test's session bus,
 * as much of it as the idle watcher asks: org.gnome.SessionManager at /org/gnome/SessionManager
 * with IsInhibited(u flags) -> b, the InhibitedActions property, and the InhibitorAdded and
 * InhibitorRemoved signals. It says "ready" once it owns the name, then plays the lines it
 * reads from standard input:
 *   inhibit     an inhibitor of idle (flag 8) comes, as a video player's would
 *   uninhibit   it goes
 * answering "done" after each. It ends at the end of its input. */
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

static const char *const path = "/org/gnome/SessionManager";
static const char *const interface = "org.gnome.SessionManager";
static const char *const inhibitor = "/org/gnome/SessionManager/Inhibitor1";
enum { inhibit_idle = 8 };
static uint32_t inhibited_actions;

static int is_inhibited(sd_bus_message *m, void *data, sd_bus_error *error) {
    (void)data;
    (void)error;
    uint32_t flags = 0;
    int r = sd_bus_message_read(m, "u", &flags);
    if (r < 0) return r;
    return sd_bus_reply_method_return(m, "b", (inhibited_actions & flags) != 0);
}

static int get_inhibited_actions(sd_bus *bus, const char *p, const char *i, const char *property,
                                 sd_bus_message *reply, void *data, sd_bus_error *error) {
    (void)bus;
    (void)p;
    (void)i;
    (void)property;
    (void)data;
    (void)error;
    return sd_bus_message_append(reply, "u", inhibited_actions);
}

static const sd_bus_vtable vtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("IsInhibited", "u", "b", is_inhibited, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("InhibitedActions", "u", get_inhibited_actions, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_SIGNAL("InhibitorAdded", "o", 0),
    SD_BUS_SIGNAL("InhibitorRemoved", "o", 0),
    SD_BUS_VTABLE_END,
};

static void set_inhibited(sd_bus *bus, int on) {
    inhibited_actions = on ? inhibit_idle : 0;
    sd_bus_emit_signal(bus, path, interface, on ? "InhibitorAdded" : "InhibitorRemoved", "o", inhibitor);
    sd_bus_emit_properties_changed(bus, path, interface, "InhibitedActions", NULL);
}

int main(void) {
    sd_bus *bus = NULL;
    sd_bus_slot *slot = NULL;
    int r = sd_bus_open_user(&bus);
    if (r >= 0) r = sd_bus_add_object_vtable(bus, &slot, path, interface, vtable, NULL);
    if (r >= 0) r = sd_bus_request_name(bus, interface, 0);
    if (r < 0) {
        fprintf(stderr, "test_session_manager: cannot serve %s on the session bus: %s\n", interface, strerror(-r));
        return 1;
    }
    printf("ready\n");
    fflush(stdout);
    char line[64];
    FILE *in = stdin;
    for (;;) {
        while ((r = sd_bus_process(bus, NULL)) > 0) {}
        if (r < 0) break;
        struct pollfd fds[2] = {{sd_bus_get_fd(bus), (short)sd_bus_get_events(bus), 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) break;
        if (fds[1].revents != 0) {
            if (fgets(line, sizeof line, in) == NULL) break;
            if (strncmp(line, "inhibit", 7) == 0) set_inhibited(bus, 1);
            else if (strncmp(line, "uninhibit", 9) == 0) set_inhibited(bus, 0);
            sd_bus_flush(bus);
            printf("done\n");
            fflush(stdout);
        }
    }
    sd_bus_slot_unref(slot);
    sd_bus_flush_close_unref(bus);
    return 0;
}
