"""`glimmerset --idle` under the big desktops' compositors, nested in an Xvfb with one
output of 1280x800: KDE Plasma's KWin, which offers ext_idle_notifier_v1, and GNOME's
mutter, which offers no idle protocol and is asked over the session bus (its idle monitor;
the session manager's inhibitors come from a stand-in, test_session_manager, on the
desktop's bus for all of GNOME's tests).

On each desktop: the show lit about 2 s after the last input (not at 1 s) as the
watcher's child; a motion ends the show but not the watcher; the next idle lights it
again; an inhibitor of idle holds it off while it lasts (KDE: a window's idle inhibitor;
GNOME: the session manager's), and the show comes once it goes; SIGTERM ends the watcher
with 0 and leaves no saver. While the desktop's lock screen is up (test_screensaver's
stand-in of GNOME's org.gnome.ScreenSaver or KDE's org.freedesktop.ScreenSaver, active) no
show starts, and after its ActiveChanged(false) the next idle lights it. The lock screen
coming up (a python3-dbusmock stand-in sending ActiveChanged) ends a running show with 0
within a second; ActiveChanged(false) does not.

On GNOME alone, with a stand-in of its idle monitor on a bus of the test's own (mutter
still shows the saver): a watcher started before the monitor waits for it, a refused watch
for the user's return is tried again and said once, and a monitor that never answers does
not hold up SIGTERM; and last, a lost session bus ends the watcher and its saver with 1.
"""

import re
import signal
import subprocess
import time
import warnings

import pytest

from support import pictures
from support.commanded import Commanded
from support.nested_desktops import session_bus
from support.waiting import Seen, wait_until
from support.watcher import Watcher

LAYOUT = dict(outputs=1, size="1280x800", screen="1280x800")
IDLE = "2"  # the watcher's --idle SECONDS in every test here

# Each desktop's lock screen: test_screensaver's kind, and its service and object path.
LOCK_SCREENS = {"gnome": ("gnome", "org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"),
                "kde": ("kde", "org.freedesktop.ScreenSaver", "/ScreenSaver")}


def idle_desktop(nested_desktops, kind, artefacts, build):
    desktop = nested_desktops.get(kind, **LAYOUT)
    desktop.link_log(artefacts)
    if kind == "gnome" and getattr(desktop, "session_manager", None) is None:
        # Stopped with the desktop, as one of its parts.
        desktop.session_manager = Commanded(desktop.parts, "the stand-in session manager",
                                            [build / "test_session_manager"], desktop.folder / "session.log",
                                            env=desktop.client_env())
    return desktop


@pytest.fixture
def desktop(nested_desktops, desktop_kind, artefacts, build):
    return idle_desktop(nested_desktops, desktop_kind, artefacts, build)


@pytest.fixture
def gnome(desktop):
    """The desktop of GNOME's own tests, run among GNOME's on its compositor."""
    assert desktop.kind == "gnome"
    return desktop


# GNOME's own tests: the module's desktop, GNOME's alone, so that they run with GNOME's
# other tests on one compositor.
gnome_only = pytest.mark.parametrize("desktop_kind", [pytest.param("gnome", marks=pytest.mark.gnome, id="gnome")],
                                     indirect=True)


def lit(desktop, artefacts):
    shot = desktop.shot(1, artefacts / "shot.png")
    return Seen(pictures.lit(shot), f"output 1: {pictures.colours(shot)} colours")


def motion(desktop):
    """A motion of 40 pixels, to and fro, so that the pointer stays on the output."""
    desktop.motion(40, 0)
    desktop.motion(-40, 0)


def watcher_of(desktop, parts, artefacts, program, *args, env=None):
    """glimmerset --idle 2 on the desktop (its bus, or the one env names)."""
    return Watcher(parts, artefacts / "idle.log", [program, "--idle", IDLE, *args], env=env or desktop.client_env())


def lit_on(desktop, artefacts):
    return lambda: lit(desktop, artefacts)


def test_idle_lights_the_show_after_its_time_and_again_after_a_motion(desktop, parts, artefacts, program):
    name = desktop.name
    desktop.pointer_to(1, 300, 300)
    watcher = watcher_of(desktop, parts, artefacts, program)
    time.sleep(0.5)
    motion(desktop)  # the last input
    since = time.monotonic()
    time.sleep(1)
    if not (watcher.saver() is None and not lit(desktop, artefacts)):
        # A look that ends after 1.8 s proves nothing: a busy machine may have taken that long.
        assert time.monotonic() - since >= 1.8, f"{name}: the watcher started the saver 1 s after the last input"
        warnings.warn(f"{name}: the look at 1 s came too late on this busy machine to tell; not checked")
    first = watcher.wait_lit(lit_on(desktop, artefacts), 15, f"{name}: the show lit by the watcher")

    motion(desktop)
    watcher.wait_no_saver(5, f"{name}: a motion ending the watcher's saver")
    assert watcher.part.running(), f"{name}: the motion that ended the show ended the watcher"
    second = watcher.wait_lit(lit_on(desktop, artefacts), 15, f"{name}: the show lit again after the next idle")
    assert second != first, f"{name}: the second show is not a new child"
    watcher.end(5, 0, f"{name}: SIGTERM")


def kde_inhibitor(desktop, parts, artefacts, build):
    """A window with an idle inhibitor, as a video player holds; (hold, release)."""
    held = []

    def hold():
        held.append(Commanded(parts, "the inhibiting window", [build / "wayland_test_inhibitor"],
                              artefacts / "inhibitor.log", env=desktop.client_env()))

    def release():
        held[0].close_input()  # its input ends: it lets go, and ends
        wait_until(lambda: held[0].said("released"), 5, "the inhibitor let go")
    return hold, release


def gnome_inhibitor(desktop, parts, artefacts, build):
    """The session manager's inhibitor of idle."""
    return (lambda: desktop.session_manager.tell("inhibit"),
            lambda: desktop.session_manager.tell("uninhibit"))


INHIBITORS = {"kde": kde_inhibitor, "gnome": gnome_inhibitor}


def test_an_inhibitor_of_idle_holds_the_show_off_while_it_lasts(desktop, parts, artefacts, program, build):
    name = desktop.name
    hold, release = INHIBITORS[desktop.kind](desktop, parts, artefacts, build)
    desktop.pointer_to(1, 300, 300)
    watcher = watcher_of(desktop, parts, artefacts, program)
    hold()
    motion(desktop)  # the idle time counts from here
    watcher.hold_off(f"{name}: the saver started while idle was inhibited (5 s with --idle {IDLE})")
    release()
    watcher.wait_lit(lit_on(desktop, artefacts), 15, f"{name}: the show lit once the inhibitor went")
    watcher.end(5, 0, f"{name}: SIGTERM")


def test_no_show_behind_the_lock_screen_and_the_next_idle_after_it_lights_it(desktop, parts, artefacts, program,
                                                                            build):
    name = desktop.name
    kind = LOCK_SCREENS[desktop.kind][0]
    lock_screen = Commanded(parts, "the stand-in lock screen", [build / "test_screensaver", kind],
                            artefacts / "screensaver.log", env=desktop.client_env())
    lock_screen.tell("active")
    desktop.pointer_to(1, 300, 300)
    watcher = watcher_of(desktop, parts, artefacts, program, "--verbose")
    watcher.wait_said("ScreenSaver says the screen is locked", 10, f"{name}: the watcher's look at the lock screen")
    motion(desktop)  # the idle time counts from here
    watcher.hold_off(f"{name}: the saver started behind the lock screen")
    assert watcher.said("the session is idle"), f"{name}: no idle came behind the lock screen: {watcher.log()}"
    lock_screen.tell("inactive")
    watcher.wait_said("ScreenSaver says the screen is unlocked", 10, f"{name}: the watcher learning of the unlock")
    motion(desktop)
    watcher.wait_lit(lit_on(desktop, artefacts), 15, f"{name}: the show lit at the next idle after the unlock")
    watcher.end(5, 0, f"{name}: SIGTERM ends the watcher that followed the lock screen")


def gdbus(desktop, *args):
    return subprocess.run(["gdbus", "call", "--session", *args], env=desktop.client_env(), capture_output=True,
                          text=True, timeout=5)


def test_the_lock_screen_coming_up_ends_the_show(desktop, parts, artefacts, program):
    name = desktop.name
    _, service, path = LOCK_SCREENS[desktop.kind]
    # A bare mock object of python3-dbusmock, whose signals come on command.
    stand_in = parts.start(f"the stand-in {service}", ["/usr/bin/python3", "-m", "dbusmock", service, path, service],
                           artefacts / "lock-stand-in.log", env=desktop.client_env())
    stand_in.wait_ready(lambda: "true" in gdbus(desktop, "-d", "org.freedesktop.DBus", "-o", "/org/freedesktop/DBus",
                                                 "-m", "org.freedesktop.DBus.NameHasOwner", service).stdout,
                        10, f"{name}: the stand-in {service} on the bus")

    def active_changed(value):
        sent = gdbus(desktop, "-d", service, "-o", path, "-m", "org.freedesktop.DBus.Mock.EmitSignal", service,
                     "ActiveChanged", "b", f"[<{value}>]")
        assert sent.returncode == 0, f"the stand-in {service} sent no ActiveChanged({value}): {sent.stderr}"

    desktop.pointer_to(1, 300, 300)
    saver = parts.start("the saver", [program, "--wayland-saver", "-v"], artefacts / "saver.log",
                        env=desktop.client_env())
    saver.wait_ready(lambda: lit(desktop, artefacts), 15, f"{name}: the show lit")
    active_changed("false")
    time.sleep(1)
    log = saver.log.read_text
    assert saver.running(), f"{name}: ActiveChanged(false) ended the show: {log()}"
    active_changed("true")
    code = saver.wait(1)
    assert code is not None, f"{name}: the show still runs 1 s after {service}'s ActiveChanged(true)"
    assert code == 0, f"{name}: the lock screen ended the show with code {code}: {log()}"
    said = f"glimmerset: the Wayland saver ends: the desktop's lock screen came up ({service})"
    assert said in log().splitlines(), f"{name}: --verbose did not say why the show ended: {log()}"


# --- GNOME's idle monitor late, refusing, or never answering ----------------------------------
# A stand-in of the monitor on a session bus of the test's own, which the watcher is given;
# mutter still shows the saver. Idle and activity come from the stand-in, on command.

@pytest.fixture
def private_bus(parts, artefacts):
    return session_bus(parts, "the test's own session bus", artefacts / "private-bus.log")[1]


def start_monitor(parts, artefacts, build, gnome, bus, *args):
    return Commanded(parts, "the stand-in idle monitor", [build / "test_idle_monitor", *args],
                     artefacts / "monitor.log", env=gnome.client_env(DBUS_SESSION_BUS_ADDRESS=bus))


def private_watcher(parts, artefacts, program, gnome, bus):
    return watcher_of(gnome, parts, artefacts, program, env=gnome.client_env(DBUS_SESSION_BUS_ADDRESS=bus))


def watch_said(monitor, pattern, seconds, what):
    monitor.part.wait_ready(lambda: monitor.said(re.compile(pattern)), seconds, what)


@gnome_only
def test_a_watcher_started_before_the_idle_monitor_waits_for_it(gnome, parts, artefacts, program, build,
                                                                private_bus):
    watcher = private_watcher(parts, artefacts, program, gnome, private_bus)
    watcher.wait_said("waiting for GNOME's idle monitor", 5, "GNOME: the wait for the idle monitor said")
    time.sleep(1)
    assert watcher.part.running(), f"GNOME: without the idle monitor yet the watcher ended: {watcher.log()}"
    monitor = start_monitor(parts, artefacts, build, gnome, private_bus)
    watch_said(monitor, "^idle-watch", 10, "GNOME: the idle watch on the monitor that came late")
    monitor.tell("idle")
    watcher.part.wait_ready(watcher.saver, 10, "GNOME: a saver at the late monitor's idle")
    assert watcher.said("waiting for GNOME's idle monitor") == 1, f"GNOME: the wait is not said once: {watcher.log()}"
    watcher.end(2.5, 0, "GNOME: SIGTERM ends the watcher that waited")


@gnome_only
def test_a_refused_watch_for_activity_is_tried_again_and_said_once(gnome, parts, artefacts, program, build,
                                                                    private_bus):
    monitor = start_monitor(parts, artefacts, build, gnome, private_bus, "--refuse-first-active")
    watcher = private_watcher(parts, artefacts, program, gnome, private_bus)
    watch_said(monitor, "^idle-watch", 10, "GNOME: the idle watch")
    monitor.tell("idle")
    first = watcher.part.wait_ready(watcher.saver, 10, "GNOME: a saver at the stand-in's idle")
    watch_said(monitor, "refused active-watch", 5, "GNOME: the refused watch for activity")
    watch_said(monitor, "^active-watch", 10, "GNOME: the watch for activity tried again")
    assert watcher.said("refused to watch for activity") == 1, f"GNOME: the refusal is not said once: {watcher.log()}"
    motion(gnome)  # the show ends at the user's return, as ever
    watcher.wait_no_saver(5, "GNOME: a motion ending the saver")
    monitor.tell("active")
    monitor.tell("idle")
    second = watcher.part.wait_ready(watcher.saver, 10, "GNOME: a saver at the next idle after the refused watch")
    assert second != first, "GNOME: the saver after the refused watch is not a new child"
    watcher.end(2.5, 0, "GNOME: SIGTERM ends the watcher whose watch was refused once")


@gnome_only
def test_a_monitor_that_never_answers_holds_up_no_sigterm(gnome, parts, artefacts, program, build, private_bus):
    monitor = start_monitor(parts, artefacts, build, gnome, private_bus, "--silent")
    watcher = private_watcher(parts, artefacts, program, gnome, private_bus)
    watch_said(monitor, "unanswered AddIdleWatch", 10, "GNOME: the watcher's call to the silent monitor")
    watcher.end(2.5, 0, "GNOME: a monitor that never answers")


@gnome_only
def test_a_lost_session_bus_ends_the_watcher_and_its_saver_with_1(gnome, parts, artefacts, program):
    """Last of GNOME's: the desktop's bus goes (and mutter with it, as GLib's programs do);
    a later test would get a desktop started afresh."""
    gnome.pointer_to(1, 300, 300)
    watcher = watcher_of(gnome, parts, artefacts, program)
    motion(gnome)
    watcher.wait_lit(lit_on(gnome, artefacts), 15, "GNOME: the show lit by a new watcher")
    gnome.bus.signal(signal.SIGKILL)
    gnome.bus.wait(5)
    watcher.end(5, 1, "GNOME: a lost session bus", sig=None)
    lost = re.compile(r"^glimmerset: lost (the session bus|the connection to the Wayland compositor)")
    assert watcher.said(lost), f"GNOME: a lost bus's reason: {watcher.log()}"
