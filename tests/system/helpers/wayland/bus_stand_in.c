/* bus_stand_in.c — the D-Bus stand-ins' service and their command loop (see bus_stand_in.h). */
#include "bus_stand_in.h"

#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* Puts one object table on the user's session bus and then serves bus traffic and typed commands
   from a single poll loop. Serving comes first, then the run, then the close with the same slots
   and count. Replies are flushed at once, because piped output is buffered and the reader would
   keep waiting. */
sd_bus *bus_stand_in_serve(const char *program, const char *service, const char *const *paths, int count,
                           const sd_bus_vtable *vtable, sd_bus_slot **slots) {
    sd_bus *bus = NULL;
    int r = sd_bus_open_user(&bus);
    for (int i = 0; i < count && r >= 0; ++i) r = sd_bus_add_object_vtable(bus, &slots[i], paths[i], service, vtable, NULL);
    if (r >= 0) r = sd_bus_request_name(bus, service, 0);
    if (r < 0) {
        fprintf(stderr, "%s: cannot serve %s on the session bus: %s\n", program, service, strerror(-r));
        return NULL;
    }
    printf("ready\n");
    fflush(stdout);
    return bus;
}

void bus_stand_in_run(sd_bus *bus, void (*on_line)(sd_bus *bus, const char *line)) {
    char line[64];
    for (;;) {
        int r;
        /* Drain queued messages before sleeping, since poll cannot report those already read from
           the socket. */
        while ((r = sd_bus_process(bus, NULL)) > 0) {}
        if (r < 0) return;
        struct pollfd fds[2] = {{sd_bus_get_fd(bus), (short)sd_bus_get_events(bus), 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) return;
        /* A hangup counts too: fgets then returns NULL and the run ends. */
        if (fds[1].revents != 0) {
            if (fgets(line, sizeof line, stdin) == NULL) return;
            on_line(bus, line);
            sd_bus_flush(bus);
            printf("done\n");
            fflush(stdout);
        }
    }
}

void bus_stand_in_close(sd_bus *bus, sd_bus_slot **slots, int count) {
    for (int i = 0; i < count; ++i) sd_bus_slot_unref(slots[i]);
    sd_bus_flush_close_unref(bus);
}
