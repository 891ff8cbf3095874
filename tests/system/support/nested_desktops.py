"""The big desktops' Wayland compositors from Debian's packages, GNOME's mutter and KDE
Plasma's KWin, nested in an Xvfb of their own, each with a session bus and a runtime
folder of its own. Both run as root here: unlike sway they accept it, and their clients
as root need no copies of the build. The X server stands for the screen: its grab takes
the outputs' pictures, and xdotool is the person at the keyboard and the mouse.

Output k (1, 2, ...) is the compositor's k-th: mutter's dummy monitors side by side in its
one X window, KWin's windows (one per output, all made at 0,0) moved side by side, the
oldest first. Keys and clicks go to the X window under the pointer (the X server's focus
follows the pointer, there is no window manager): move the pointer into an output first.
mutter ignores events sent to a window (xdotool's --window), so none of these use it.
"""

import os
import re
import shutil
import subprocess
import tempfile
from pathlib import Path

from . import pictures
from .bus import PrivateBus
from .parts import PartFailed, Parts
from .xserver import XServer

KINDS = ("gnome", "kde")


def session_bus(parts, name, log, env=None, wrap=list):
    """A dbus-daemon for a session bus, as a part; (part, its address)."""
    bus = PrivateBus(parts, log, name, env, wrap)
    return bus.part, bus.address


def top_windows(x_server, pattern):
    """[(id, width, height, x, y)] of the X screen's top-level windows whose whole name
    matches pattern, the oldest first."""
    listing = subprocess.run(["xwininfo", "-root", "-children"], env=x_server.env(), capture_output=True,
                             text=True, timeout=5).stdout
    found = []
    for line in listing.splitlines():
        m = re.match(r'\s*(0x[0-9a-f]+) "(.*)": \([^)]*\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', line)
        if m and re.fullmatch(pattern, m.group(2)):
            found.append((int(m.group(1), 16), *(int(m.group(i)) for i in range(3, 7))))
    return sorted(found)


class NestedDesktop:
    """One desktop: start() it, use it, stop() it (all its parts, newest first)."""

    def __init__(self, kind, folder, outputs, size, screen):
        if kind not in KINDS:
            raise ValueError(f"no desktop {kind!r} (there are {', '.join(KINDS)})")
        self.kind = kind
        self.name = {"gnome": "GNOME", "kde": "KDE"}[kind]
        self.folder = Path(folder)
        self.count = outputs
        self.width, self.height = (int(v) for v in size.split("x"))
        self.screen = screen
        self.parts = Parts()
        self.boxes = []        # output k's (left, top, width, height) at index k - 1
        self.backgrounds = []  # GNOME: each output's picture before any client drew on it
        self.runtime = None

    # --- the desktop's start and stop ------------------------------------------------------
    def start(self):
        shutil.rmtree(self.folder, ignore_errors=True)
        self.folder.mkdir(parents=True)
        self.x = XServer(self.parts, self.folder / "xvfb.log", self.screen)
        self.socket = f"{self.kind}-{self.x.display[1:]}"
        self.log = self.folder / f"{self.socket}.log"
        # A short path: a Wayland socket's name must fit a sockaddr_un.
        self.runtime = Path(tempfile.mkdtemp(prefix="glimmerset-desktop-"))
        self.runtime.chmod(0o700)
        self.bus, self.bus_address = session_bus(self.parts, "the desktop's session bus", self.log)
        env = self.x.env(DBUS_SESSION_BUS_ADDRESS=self.bus_address, XDG_RUNTIME_DIR=self.runtime)
        (self._start_gnome if self.kind == "gnome" else self._start_kde)(env)
        return self

    def _start_gnome(self, env):
        env.update(MUTTER_DEBUG_NUM_DUMMY_MONITORS=str(self.count),
                   MUTTER_DEBUG_DUMMY_MODE_SPECS=f"{self.width}x{self.height}")
        # --no-x11: no Xwayland, so nothing but the tests' clients draws on the outputs; the
        # dummy monitors are one X window, the outputs side by side in it.
        self.compositor = self.parts.start(
            "mutter", ["mutter", "--nested", "--wayland", "--no-x11", f"--wayland-display={self.socket}",
                       "--sm-disable"], self.log, env=env)
        self._wait_socket()
        whole = (self.count * self.width, self.height)

        def window():
            return [w for w in top_windows(self.x, "mutter") if (w[1], w[2]) == whole]
        _, _, _, left, top = self.compositor.wait_ready(window, 10, f"mutter's window of {whole[0]}x{whole[1]}")[0]
        self.boxes = [(left + k * self.width, top, self.width, self.height) for k in range(self.count)]
        # Each output shows mutter's own background once it has drawn: only then is black
        # on an output a client's doing.
        for k in range(1, self.count + 1):
            self.compositor.wait_ready(lambda k=k: self.drawn(k), 10, f"mutter's background on output {k}")
        self.pointer_to(1)
        self.backgrounds = [self.shot(k, self.folder / f"background{k}.png") for k in range(1, self.count + 1)]

    def _start_kde(self, env):
        # Debian's kwin_wayland carries a file capability (cap_sys_resource) that a root in a
        # container may be refused to execute; a plain copy has none. It keeps its name:
        # KWin picks its platform plugin by the program's name.
        copy = self.folder / "kwin" / "kwin_wayland"
        copy.parent.mkdir()
        shutil.copy(shutil.which("kwin_wayland") or "/usr/bin/kwin_wayland", copy)
        env["KWIN_COMPOSE"] = "Q"
        self.compositor = self.parts.start(
            "KWin", [copy, "--x11-display", self.x.display, "--width", self.width, "--height", self.height,
                     "--output-count", self.count, "--socket", self.socket,
                     "--no-lockscreen", "--no-global-shortcuts", "--no-kactivities"], self.log, env=env)
        self._wait_socket()
        pattern = re.escape(f"KDE Wayland Compositor ({self.socket})") + ".*"
        windows = self.compositor.wait_ready(
            lambda: (lambda w: w if len(w) == self.count else None)(top_windows(self.x, pattern)),
            10, f"KWin's {self.count} windows")
        for k, (window, *_) in enumerate(windows):
            box = (k * self.width, 0, self.width, self.height)
            self.x.xdotool("windowmove", window, box[0], 0)
            self.compositor.wait_ready(lambda w=window, b=box: self.x.window_geometry(w) == b, 5,
                                       f"KWin's window {k + 1} moved to {box[0]},0")
            self.boxes.append(box)

    def _wait_socket(self):
        self.compositor.wait_ready(lambda: (self.runtime / self.socket).is_socket(), 20,
                                   f"{self.compositor.name}'s socket {self.socket}")

    def alive(self):
        return self.x.part.running() and self.bus.running() and self.compositor.running()

    def stop(self):
        self.parts.stop_all()
        if self.runtime is not None:
            shutil.rmtree(self.runtime, ignore_errors=True)
            self.runtime = None

    def link_log(self, folder):
        """The compositor's log, in a test's own folder: a failure report names it."""
        link = Path(folder) / f"compositor-{self.log.name}"
        if not link.exists():
            os.symlink(self.log, link)

    # --- its clients -------------------------------------------------------------------------
    def client_env(self, **more):
        """The environment of a client of this desktop (no DISPLAY)."""
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env.update(WAYLAND_DISPLAY=self.socket, XDG_RUNTIME_DIR=str(self.runtime),
                   DBUS_SESSION_BUS_ADDRESS=self.bus_address)
        env.update({k: str(v) for k, v in more.items()})
        return env

    # --- its screen --------------------------------------------------------------------------
    def box(self, k):
        if not 1 <= k <= self.count:
            raise AssertionError(f"there is no output {k} (the desktop has {self.count})")
        return self.boxes[k - 1]

    def shot(self, k, path=None):
        """A picture of output k (saved at path when given)."""
        return self.x.grab(path, self.box(k))

    def drawn(self, k):
        """Output k is not all black (mutter's background shows where no client draws;
        KWin's outputs stay black)."""
        return not pictures.is_black(self.shot(k))

    # --- the person ----------------------------------------------------------------------------
    def pointer(self):
        fields = dict(line.split("=", 1) for line in
                      self.x.xdotool("getmouselocation", "--shell").splitlines() if "=" in line)
        return int(fields["X"]), int(fields["Y"])

    def pointer_to(self, k, x=None, y=None):
        """The pointer to x, y of output k (its centre without them)."""
        left, top, width, height = self.box(k)
        goal = (left + (width // 2 if x is None else x), top + (height // 2 if y is None else y))
        # A relative move from where the pointer is: nested mutter at times passes on no
        # absolute move to a client's window. --sync waits for the pointer to move, and so
        # for ever when it is there already.
        where = self.pointer()
        if where == goal:
            return
        self.motion(goal[0] - where[0], goal[1] - where[1])
        where = self.pointer()
        if where != goal:
            raise AssertionError(f"the pointer went to {where}, not to {goal}")

    def motion(self, dx, dy):
        """The pointer moved by dx, dy pixels."""
        self.x.xdotool("mousemove_relative", "--sync", "--", dx, dy)

    def key(self, name):
        self.x.xdotool("key", name)

    def click(self, button=1):
        self.x.xdotool("click", button)


class NestedDesktops:
    """At most one desktop at a time, kept for the tests that ask for the same again: a
    request for another kind or layout, or one whose parts have gone, starts it afresh."""

    def __init__(self, folder):
        self.folder = Path(folder)
        self.current = None
        self.key = None

    def get(self, kind, outputs, size, screen):
        key = (kind, outputs, size, screen)
        if self.current is not None and (self.key != key or not self.current.alive()):
            self.stop()
        if self.current is None:
            desktop = NestedDesktop(kind, self.folder / f"{kind}-{outputs}x{size}", outputs, size, screen)
            try:
                desktop.start()
            except BaseException:
                desktop.stop()
                raise
            self.current, self.key = desktop, key
        return self.current

    def stop(self):
        if self.current is not None:
            self.current.stop()
        self.current = self.key = None
