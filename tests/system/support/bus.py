"""A D-Bus of a test's own and python3-dbusmock's stand-ins on it, as parts.

PrivateBus is a dbus-daemon with a session bus's rules (anyone may own any name), which a
program takes for the system bus when DBUS_SYSTEM_BUS_ADDRESS names it. Stand-in runs one of
dbusmock's templates (upower, power_profiles_daemon, logind...) on such a bus, and changes
its properties as the real service would: Properties.Set on the mock sends the
PropertiesChanged signal a watcher waits for.
"""

import json
import os
import sys

import dbus
from dbusmock.mockobject import load_module

from .parts import PartFailed, tail

PROPERTIES = "org.freedesktop.DBus.Properties"


class PrivateBus:
    """A dbus-daemon part; its address, and the test process's own connection to it."""

    def __init__(self, parts, log, name="the private bus", env=None, wrap=list):
        """wrap(argv) gives the command line that runs it (as another user, say)."""
        read_end, write_end = os.pipe()
        try:
            self.part = parts.start(name, wrap(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                                f"--print-address={write_end}"]), log, env=env,
                                    pass_fds=(write_end,))
        finally:
            os.close(write_end)
        with os.fdopen(read_end) as written:
            self.address = written.readline().strip()  # written once the bus takes clients
        if not self.address:
            self.part.stop()
            raise PartFailed(f"{name} gave no address; its log {log} ends:\n{tail(log)}")
        self._connection = None

    def connection(self):
        if self._connection is None:
            self._connection = dbus.bus.BusConnection(self.address)
        return self._connection

    def has_owner(self, name):
        return bool(self.connection().name_has_owner(name))

    def close(self):
        """Drops the test's connection (before the bus stops, so that it ends cleanly)."""
        if self._connection is not None:
            self._connection.close()
            self._connection = None


class StandIn:
    """A dbusmock template serving on `bus` as the system bus, started with `parameters`;
    ready once its main object answers for its properties."""

    def __init__(self, parts, bus, template, parameters, log):
        module = load_module(template)
        self.bus = bus
        self.service, self.path, self.interface = module.BUS_NAME, module.MAIN_OBJ, module.MAIN_IFACE
        env = dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=bus.address)
        self.part = parts.start(f"dbusmock's {template}",
                                [sys.executable, "-m", "dbusmock", "--system", "-t", template,
                                 "-p", json.dumps(parameters)], log, env=env)
        # The name is owned before the template has made its properties: wait for those.
        self.part.wait_ready(lambda: bus.has_owner(self.service) and self.get_all(), 10,
                             f"{self.service} with its properties on the bus")

    def get_all(self):
        return self._object().GetAll(self.interface, dbus_interface=PROPERTIES)

    def get(self, name):
        return self._object().Get(self.interface, name, dbus_interface=PROPERTIES)

    def set(self, name, value):
        """Sets a property of the main object (a bool or a str stays a D-Bus boolean or
        string), as the service itself changes it: with PropertiesChanged."""
        self.part.check_running(f"before {name} was set")
        self._object().Set(self.interface, name, value, dbus_interface=PROPERTIES)

    def stop(self):
        """Ends the service: its name leaves the bus (NameOwnerChanged to no owner)."""
        self.part.stop()

    def _object(self):
        return self.bus.connection().get_object(self.service, self.path, introspect=False)
