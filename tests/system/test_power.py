"""The show on battery: the XScreenSaver hack (and the desktop window) under an Xvfb, with
python3-dbusmock's UPower and power-profiles-daemon on a bus of the test's own standing in
for the system bus (DBUS_SYSTEM_BUS_ADDRESS):
  - OnBattery, or the power-saver profile, switched while the hack runs: within a second it
    says so (--verbose) and draws at half resolution (2 x 2 blocks of one colour); back on
    mains power, or in the balanced profile, full resolution again;
  - --on-battery black: the window goes black and the program sleeps (under 1 % of a core);
    back on mains power the show goes on;
  - UPower gone while it runs, a bus without UPower, and no bus at all: mains power, and
    without --verbose not a word; without UPower nothing changes a second after the start;
  - the desktop window (SDL's own loop, the bus on a thread beside it) follows it too.
Each test has a bus and stand-ins of its own; the hack's Xvfb and test window are shared.
"""

import os
import signal
import subprocess
import time

import pytest

from support import pictures
from support.bus import PrivateBus, StandIn
from support.parts import Parts, PartFailed, tail
from support.x11 import ClientWindow
from support.xserver import XServer

pytestmark = pytest.mark.x11

# The promise: a change of the power state shows within a second, in the log and on screen.
PROMPT_S = 1
MAINS = "power: on mains power: the show runs as set"
# The rows at the top and the bottom left out of the half-resolution measure: the desktop
# window's close box and labels stand there, drawn at full size.
EDGE_ROWS = 40
LIT = object()  # Shown's start: wait for a lit window


@pytest.fixture(scope="module")
def screen(build, results):
    """One 640x480 Xvfb with a 320x240 window of the test client for the hacks to draw into."""
    client = build / "xhack_test_window"
    if not client.exists():
        pytest.fail(f"no test window client at {client} (cmake --build --preset release)")
    started = Parts()
    folder = results / "test_power"
    server = XServer(started, folder / "screen-xvfb.log", "640x480")
    window = ClientWindow(started, client, server, folder / "test-window.log", 320, 240)
    yield server, window.id
    window.close()
    started.stop_all()


@pytest.fixture
def system_bus(parts, artefacts):
    """A bus of the test's own for the system bus; stopped (with what serves on it) after."""
    bus = PrivateBus(parts, artefacts / "bus.log", "the stand-in system bus")
    yield bus
    bus.close()


@pytest.fixture
def stand_in(parts, system_bus, artefacts):
    """start(template, **properties) -> a StandIn on the test's bus, stopped after the test."""
    def start(template, **properties):
        return StandIn(parts, system_bus, template, properties, artefacts / f"{template}.log")
    return start


def kind(picture):
    """"black"; "half" (lit, every 2 x 2 block one colour, bar the edge rows); or "full"."""
    if pictures.is_black(picture):
        return "black"
    width, height = picture.size
    middle = pictures.crop(picture, (0, EDGE_ROWS, width, height - 2 * EDGE_ROWS))
    return "half" if pictures.one_colour_blocks(middle, 2) == 1.0 else "full"


class Shown:
    """The program started into a window (None: the screen, for the desktop window), what
    it has said since the last line a check waited for, and what its window shows."""

    def __init__(self, parts, artefacts, argv, server, window, address, started):
        self.server, self.window, self.folder = server, window, artefacts
        self.part = parts.start("glimmerset", argv, artefacts / "glimmerset.log", stdin=subprocess.DEVNULL,
                                env=server.env(DBUS_SYSTEM_BUS_ADDRESS=address))
        self.read = 0  # bytes of the log a check has looked at
        self.shots = 0
        # started: a line to wait for; LIT (without --verbose there is no line): a lit window
        # says it has started; None: no wait.
        if started is LIT:
            self.part.wait_ready(lambda: self.kind("start") != "black", 5, "the window lit")
        elif started is not None:
            self.part.wait_ready(lambda: started in self.said(), 5, f"{started!r} on stderr")

    def log(self):
        return self.part.log.read_bytes()

    def said(self):
        return self.log()[self.read:].decode(errors="replace")

    def picture(self, name):
        path = self.folder / f"{name}.png"
        return self.server.grab_window(self.window, path) if self.window else self.server.grab(path)

    def kind(self, name):
        return kind(self.picture(name))

    def expect(self, line, want, seconds=PROMPT_S):
        """Waits `seconds` for line on stderr, then as long again for the picture `want`; what
        the program says next is what comes after that line."""
        if line is not None:
            wanted = line.encode()

            def end_of_line():
                at = self.log().find(wanted, self.read)
                return at + len(wanted) if at >= 0 else None
            self.read = self.part.wait_ready(end_of_line, seconds, f"{line!r} on stderr")
        self.shots += 1
        name = f"{self.shots}-{want}"
        seen = []

        def shows():
            seen.append(self.kind(name))
            return seen[-1] == want
        try:
            self.part.wait_ready(shows, seconds, f"the picture {want}")
        except PartFailed as error:
            raise AssertionError(f"after {line or 'the change'!r} the picture is "
                                 f"{seen[-1] if seen else 'not taken'}, not {want} ({name}.png)\n{error}") from None

    def stop(self):
        """SIGTERM ends it with code 0 (five seconds bound a hang)."""
        self.part.signal(signal.SIGTERM)
        code = self.part.wait(5)
        assert code is not None, f"still running 5 s after SIGTERM; its log ends:\n{tail(self.part.log)}"
        assert code == 0, f"the program ended with code {code}; its log ends:\n{tail(self.part.log)}"


def hack(parts, artefacts, program, screen, address, *args):
    server, window = screen
    return Shown(parts, artefacts, [program, "--window-id", window, *args], server, window, address,
                 started="present:" if "--verbose" in args else LIT)


# --- lighter, and back ---------------------------------------------------------------------

@pytest.mark.parametrize("service, name, lighter, back, line", [
    ("upower", "OnBattery", True, False,
     "power: on battery: the show runs lighter: at most 15 frames a second, at half resolution"),
    ("power_profiles_daemon", "ActiveProfile", "power-saver", "balanced",
     "power: in power-saver mode: the show runs lighter"),
], ids=["on-battery", "power-saver"])
def test_lighter_and_back(program, screen, system_bus, stand_in, parts, artefacts,
                          service, name, lighter, back, line):
    services = {"upower": stand_in("upower", OnBattery=False),
                "power_profiles_daemon": stand_in("power_profiles_daemon", ActiveProfile="balanced")}
    shown = hack(parts, artefacts, program, screen, system_bus.address, "--verbose")
    assert "power: UPower and the power profiles watched" in shown.said(), \
        f"the power bus is not watched; the program said:\n{shown.said()}"
    shown.expect(None, "full", 0)  # on mains power, from the first picture on
    services[service].set(name, lighter)
    shown.expect(line, "half")
    services[service].set(name, back)
    shown.expect(MAINS, "full")
    shown.stop()


# --- black ---------------------------------------------------------------------------------

def processor_ticks(pid):
    """User and system time of a process, in clock ticks."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime and stime, the 14th and 15th fields


def test_black_on_battery_sleeps(program, screen, system_bus, stand_in, parts, artefacts):
    upower = stand_in("upower", OnBattery=True)
    shown = hack(parts, artefacts, program, screen, system_bus.address, "--verbose", "--on-battery", "black")
    shown.expect("power: on battery: the show is black and sleeps", "black")
    time.sleep(0.5)
    before = processor_ticks(shown.part.pid)
    time.sleep(3)
    used = processor_ticks(shown.part.pid) - before
    hz = os.sysconf("SC_CLK_TCK")
    (artefacts / "processor-time.txt").write_text(f"{used} ticks in 3 s at {hz} ticks a second\n")
    assert used * 100 < 3 * hz, f"black uses {used} ticks of {3 * hz} in 3 s: 1 % or more of a core"
    upower.set("OnBattery", False)
    shown.expect(MAINS, "full")
    shown.stop()


# --- no UPower: mains power ----------------------------------------------------------------

# Each way of being without UPower: "gone" is UPower on battery at the start, stopped while
# the hack runs. What it says with --verbose once it is on mains power (None: no --verbose,
# and then nothing at all), and how long after that nothing may change.
WITHOUT_UPOWER = [
    pytest.param("gone", MAINS, 0, id="gone"),
    pytest.param("missing", "power: UPower and the power profiles watched on the system bus", 1,
                 id="missing-verbose"),
    pytest.param("missing", None, 1, id="missing-quiet"),
    pytest.param("no-bus", "power: no system bus, taken as mains power", 0, id="no-bus-verbose"),
    pytest.param("no-bus", None, 1, id="no-bus-quiet"),
]


@pytest.mark.parametrize("case, line, settle", WITHOUT_UPOWER)
def test_without_upower_it_is_mains_power(program, screen, system_bus, stand_in, parts, artefacts,
                                          case, line, settle):
    address = f"unix:path={artefacts / 'no-bus'}" if case == "no-bus" else system_bus.address
    if case != "no-bus":
        stand_in("power_profiles_daemon", ActiveProfile="balanced")
    upower = stand_in("upower", OnBattery=True) if case == "gone" else None
    shown = hack(parts, artefacts, program, screen, address, *(["--verbose"] if line else []))
    if upower:
        shown.expect("power: on battery", "half")
        upower.stop()
    shown.expect(line, "full")
    time.sleep(settle)
    assert shown.kind("later") == "full", f"{settle} s later the picture is not at full resolution"
    # Only UPower gone may have had a power state to say before.
    said = shown.said() if upower else shown.log().decode(errors="replace")
    assert "power: on" not in said, f"said a power state:\n{said}"
    shown.stop()
    if not line:
        assert shown.log() == b"", f"without --verbose it said:\n{shown.log().decode(errors='replace')}"


# --- the desktop window --------------------------------------------------------------------

def test_the_desktop_window_follows_the_power_state(program, x_server, system_bus, stand_in, parts,
                                                    artefacts):
    upower = stand_in("upower", OnBattery=False)
    server = x_server("640x480")
    shown = Shown(parts, artefacts, [program, "--verbose"], server, None, system_bus.address,
                  started=None)
    shown.expect(None, "full", 10)
    upower.set("OnBattery", True)
    shown.expect("power: on battery: the show runs lighter", "half")
    upower.set("OnBattery", False)
    shown.expect(MAINS, "full")
    shown.stop()
