/* bus_stand_in.h — what the D-Bus stand-ins (test_idle_monitor, test_session_manager,
 * test_screensaver) share: one vtable served at one or more paths under a well-known name
 * on the session bus, and the run that follows, in which the bus is served and the test
 * plays its commands, one a line on standard input, each answered with "done" on standard
 * output. */
#pragma once

#include <systemd/sd-bus.h>

/* Serves VTABLE under SERVICE at each of the COUNT paths (its slots kept in SLOTS) and takes
 * the name SERVICE, then says "ready". NULL, with "PROGRAM: cannot serve SERVICE on the
 * session bus: why" on stderr, when any of it fails. */
sd_bus *bus_stand_in_serve(const char *program, const char *service, const char *const *paths, int count,
                           const sd_bus_vtable *vtable, sd_bus_slot **slots);

/* Serves the bus and hands each line of standard input to ON_LINE, then flushes what it
 * sent and says "done", until standard input ends or the bus fails. */
void bus_stand_in_run(sd_bus *bus, void (*on_line)(sd_bus *bus, const char *line));

/* Lets the COUNT slots go and closes the bus, flushing what is still to be sent. */
void bus_stand_in_close(sd_bus *bus, sd_bus_slot **slots, int count);
