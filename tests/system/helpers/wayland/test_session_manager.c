/* test_session_manager.c — a stand-in for GNOME's session manager on a test's session bus,
 * as much of it as the idle watcher asks: org.gnome.SessionManager at /org/gnome/SessionManager
 * with IsInhibited(u flags) -> b, the InhibitedActions property, and the InhibitorAdded and
 * InhibitorRemoved signals. It says "ready" once it owns the name, then plays the lines it
 * reads from standard input:
 *   inhibit     an inhibitor of idle (flag 8) comes, as a video player's would
 *   uninhibit   it goes
 * answering "done" after each. It ends at the end of its input. */
#include <stdint.h>
#include <string.h>
#include <systemd/sd-bus.h>

#include "bus_stand_in.h"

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

static void on_line(sd_bus *bus, const char *line) {
    if (strncmp(line, "inhibit", 7) == 0) set_inhibited(bus, 1);
    else if (strncmp(line, "uninhibit", 9) == 0) set_inhibited(bus, 0);
}

int main(void) {
    sd_bus_slot *slot = NULL;
    sd_bus *bus = bus_stand_in_serve("test_session_manager", interface, &path, 1, vtable, &slot);
    if (bus == NULL) return 1;
    bus_stand_in_run(bus, on_line);
    bus_stand_in_close(bus, &slot, 1);
    return 0;
}
