/* test_screensaver.c — a stand-in for a desktop's screen saver service (its lock screen) on
 * a test's session bus, as much of it as the idle watcher asks: GetActive() -> b and the
 * ActiveChanged(b) signal, as GNOME's or KDE's, chosen by the argument:
 *   gnome   org.gnome.ScreenSaver at /org/gnome/ScreenSaver
 *   kde     org.freedesktop.ScreenSaver at /org/freedesktop/ScreenSaver and /ScreenSaver
 * It says "ready" once it owns the name, then plays the lines it reads from standard input:
 *   active      the lock screen comes up
 *   inactive    it goes (the user unlocked)
 * answering "done" after each. It ends at the end of its input. */
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

static int active;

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

int main(int argc, char **argv) {
    const int kde = argc == 2 && strcmp(argv[1], "kde") == 0;
    if (argc != 2 || (!kde && strcmp(argv[1], "gnome") != 0)) {
        fprintf(stderr, "usage: test_screensaver gnome|kde\n");
        return 2;
    }
    const char *const service = kde ? "org.freedesktop.ScreenSaver" : "org.gnome.ScreenSaver";
    const char *const paths[2] = {kde ? "/org/freedesktop/ScreenSaver" : "/org/gnome/ScreenSaver",
                                  kde ? "/ScreenSaver" : NULL};
    sd_bus *bus = NULL;
    sd_bus_slot *slots[2] = {NULL, NULL};
    int r = sd_bus_open_user(&bus);
    for (int i = 0; i < 2 && r >= 0 && paths[i] != NULL; ++i)
        r = sd_bus_add_object_vtable(bus, &slots[i], paths[i], service, vtable, NULL);
    if (r >= 0) r = sd_bus_request_name(bus, service, 0);
    if (r < 0) {
        fprintf(stderr, "test_screensaver: cannot serve %s on the session bus: %s\n", service, strerror(-r));
        return 1;
    }
    printf("ready\n");
    fflush(stdout);
    char line[64];
    for (;;) {
        while ((r = sd_bus_process(bus, NULL)) > 0) {}
        if (r < 0) break;
        struct pollfd fds[2] = {{sd_bus_get_fd(bus), (short)sd_bus_get_events(bus), 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) break;
        if (fds[1].revents != 0) {
            if (fgets(line, sizeof line, stdin) == NULL) break;
            if (strncmp(line, "active", 6) == 0) active = 1;
            else if (strncmp(line, "inactive", 8) == 0) active = 0;
            /* KDE's sends it on each of its paths, as Qt does for an object at two. */
            for (int i = 0; i < 2 && paths[i] != NULL; ++i)
                sd_bus_emit_signal(bus, paths[i], service, "ActiveChanged", "b", active);
            sd_bus_flush(bus);
            printf("done\n");
            fflush(stdout);
        }
    }
    for (int i = 0; i < 2; ++i) sd_bus_slot_unref(slots[i]);
    sd_bus_flush_close_unref(bus);
    return 0;
}
