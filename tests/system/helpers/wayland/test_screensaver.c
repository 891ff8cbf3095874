/* test_screensaver.c — a stand-in for a desktop's screen saver service (its lock screen) on
 * a test's session bus, as much of it as the idle watcher asks: GetActive() -> b and the
 * ActiveChanged(b) signal, as GNOME's or KDE's, chosen by the argument:
 *   gnome   org.gnome.ScreenSaver at /org/gnome/ScreenSaver
 *   kde     org.freedesktop.ScreenSaver at /org/freedesktop/ScreenSaver and /ScreenSaver
 * It says "ready" once it owns the name, then plays the lines it reads from standard input:
 *   active      the lock screen comes up
 *   inactive    it goes (the user unlocked)
 * answering "done" after each. It ends at the end of its input. */
#include <stdio.h>
#include <string.h>
#include <systemd/sd-bus.h>

#include "bus_stand_in.h"

static int active;
static const char *service;
static const char *paths[2];
static int path_count;

static int get_active(sd_bus_message *m, void *data, sd_bus_error *error) {
    (void)data;
    (void)error;
    return sd_bus_reply_method_return(m, "b", active);
}

static const sd_bus_vtable vtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetActive", "", "b", get_active, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("ActiveChanged", "b", 0),
    SD_BUS_VTABLE_END,
};

static void on_line(sd_bus *bus, const char *line) {
    if (strncmp(line, "active", 6) == 0) active = 1;
    else if (strncmp(line, "inactive", 8) == 0) active = 0;
    /* KDE's sends it on each of its paths, as Qt does for an object at two. */
    for (int i = 0; i < path_count; ++i) sd_bus_emit_signal(bus, paths[i], service, "ActiveChanged", "b", active);
}

int main(int argc, char **argv) {
    const int kde = argc == 2 && strcmp(argv[1], "kde") == 0;
    if (argc != 2 || (!kde && strcmp(argv[1], "gnome") != 0)) {
        fprintf(stderr, "usage: test_screensaver gnome|kde\n");
        return 2;
    }
    service = kde ? "org.freedesktop.ScreenSaver" : "org.gnome.ScreenSaver";
    paths[0] = kde ? "/org/freedesktop/ScreenSaver" : "/org/gnome/ScreenSaver";
    paths[1] = "/ScreenSaver";
    path_count = kde ? 2 : 1;
    sd_bus_slot *slots[2] = {NULL, NULL};
    sd_bus *bus = bus_stand_in_serve("test_screensaver", service, paths, path_count, vtable, slots);
    if (bus == NULL) return 1;
    bus_stand_in_run(bus, on_line);
    bus_stand_in_close(bus, slots, path_count);
    return 0;
}
