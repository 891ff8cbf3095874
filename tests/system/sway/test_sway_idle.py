"""The idle watcher, glimmerset --idle, under a headless sway (which offers KDE's idle
protocol), run as the user glimmerset-test.

It starts the saver as its child about 2 s after the last input; a motion ends the show
but not the watcher, and the next idle lights it again; an idle inhibitor on a window holds
it off while it lasts; SIGTERM ends the watcher and its saver with 0, nothing left;
logind's LockedHint true (python3-dbusmock's logind on a bus of the test's own) holds the
show off, and the next idle after it turns false (or logind goes) lights it; an unknown
--output is refused at the start; a saver that cannot start is reported once and not
restarted in a loop; a saver stopped with SIGSTOP is ended once the user is back (said
once) while one drawing is left alone; a lost compositor ends both with 1; a bad SECONDS or
an X11 session is refused with one line and code 2; no WAYLAND_DISPLAY yet ends it with 1,
which its user unit restarts; a watcher started before its compositor waits for it.
The watcher's saver shows no key hints, and --verbose says what the watcher decided.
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
from support.program import run
from support.sway import Sway, desktop_shown, lit
from support.waiting import wait_until
from support.watcher import Watcher

pytestmark = pytest.mark.wayland


def watcher_on(sway, parts, artefacts, *args, **variables):
    return Watcher(parts, artefacts / "idle.log",
                   sway.argv([sway.user.program("glimmerset"), "--idle", "2", *args], **variables))


def lit_on(sway, artefacts, output="HEADLESS-1"):
    return lambda: lit(sway, output, artefacts / f"lit-{output}.png")


def move(sway):
    sway.point("move 40 0")


def ended_leaving_nothing(watcher, sway, seconds, code, what, sig=signal.SIGTERM):
    watcher.end(seconds, code, what, sig)
    left = sway.user.ours()
    assert not left, f"{what}: a glimmerset process is left: {left}"


def test_idle_lights_the_show_as_its_child_after_2_s_and_again_after_a_motion(sway, parts, artefacts):
    watcher = watcher_on(sway, parts, artefacts, "--verbose")
    time.sleep(0.5)
    move(sway)  # the last input
    since = time.monotonic()
    time.sleep(1)
    if not (watcher.saver() is None and desktop_shown(sway, "HEADLESS-2")):
        # A look that ends after 1.8 s proves nothing: a busy machine may have taken that long.
        assert time.monotonic() - since >= 1.8, "the watcher started the saver 1 s after the last input"
        warnings.warn("the look at 1 s came too late on this busy machine to tell; not checked")
    first = watcher.wait_lit(lit_on(sway, artefacts), 10, "the show started by the watcher")
    text = pictures.label_text(artefacts / "lit-HEADLESS-1.png")
    assert text < 100, f"the watcher's saver: the lower strip shows label text ({text} pixels)"

    move(sway)
    watcher.wait_no_saver(5, "a motion ending the watcher's saver")
    assert watcher.part.running(), "the motion that ended the show ended the watcher"
    wait_until(lambda: desktop_shown(sway, "HEADLESS-2", path=artefacts / "desktop.png"), 5,
               "the desktop back after the watcher's saver")
    lines = watcher.log().splitlines()
    for line in ("idle from the compositor's org_kde_kwin_idle, after 2 s", "the session is idle",
                 "starting the Wayland saver", "the Wayland saver ends: the pointer moved",
                 "the session is in use again"):
        assert f"glimmerset: {line}" in lines, f"--idle --verbose did not say '{line}': {lines}"
    second = watcher.wait_lit(lit_on(sway, artefacts), 10, "the show lit again after the next idle")
    assert second != first, "the second show is not a new child"
    ended_leaving_nothing(watcher, sway, 5, 0, "SIGTERM ends the watcher and its running saver")


def test_an_idle_inhibitor_on_a_window_holds_the_show_off(sway, parts, artefacts):
    watcher = watcher_on(sway, parts, artefacts)
    inhibitor = Commanded(parts, "the inhibiting window", sway.argv([sway.user.program("wayland_test_inhibitor")]),
                          artefacts / "inhibitor.log")
    move(sway)  # the idle time counts from here
    watcher.hold_off("the saver started while an idle inhibitor was held (5 s with --idle 2)")
    inhibitor.close_input()  # its input ends: it lets go
    wait_until(lambda: inhibitor.said("released"), 5, "the inhibitor let go")
    watcher.wait_lit(lit_on(sway, artefacts), 10, "the show lit once the inhibitor went")
    ended_leaving_nothing(watcher, sway, 5, 0, "SIGTERM ends the watcher after the inhibitor")


def test_logind_locked_hint_holds_the_show_off_until_it_turns_false_or_logind_goes(sway, parts, artefacts):
    """A bus of the test's own stands in for the system bus, with dbusmock's logind on it
    and the session c1; the bus is the test user's, as its clients are."""
    user = sway.user
    runtime = sway.runtime
    _, bus = session_bus(parts, "the stand-in system bus", artefacts / "system-bus.log",
                         wrap=lambda argv: user.argv(argv, runtime))
    logind = parts.start("dbusmock's logind", user.argv(["/usr/bin/python3", "-m", "dbusmock", "--system", "-t",
                                                         "logind"], runtime, DBUS_SYSTEM_BUS_ADDRESS=bus),
                         artefacts / "logind.log")

    def call(path, method, *args):
        return subprocess.run(user.argv(["dbus-send", f"--bus={bus}", "--print-reply",
                                         "--dest=org.freedesktop.login1", path, method, *args], runtime),
                              capture_output=True, text=True, timeout=10)
    logind.wait_ready(lambda: call("/org/freedesktop/login1", "org.freedesktop.DBus.Peer.Ping").returncode == 0,
                      10, "dbusmock's logind")
    added = call("/org/freedesktop/login1", "org.freedesktop.DBus.Mock.AddSession", "string:c1", "string:seat0",
                 f"uint32:{user.uid}", "string:glimmerset-test", "boolean:true")
    assert added.returncode == 0, f"the stand-in logind did not add the session: {added.stderr}"

    def locked_hint(value):
        set_ = call("/org/freedesktop/login1/session/c1", "org.freedesktop.login1.Session.SetLockedHint",
                    f"boolean:{value}")
        assert set_.returncode == 0, f"SetLockedHint({value}): {set_.stderr}"

    locked, unlocked = "glimmerset: logind says the session is locked", "glimmerset: logind says the session is unlocked"

    def times(line):
        return watcher.log().splitlines().count(line)
    locked_hint("true")
    watcher = watcher_on(sway, parts, artefacts, "--verbose", DBUS_SYSTEM_BUS_ADDRESS=bus, XDG_SESSION_ID="c1")
    watcher.part.wait_ready(lambda: times(locked) == 1, 10, "the watcher's look at logind's LockedHint")
    move(sway)  # the idle time counts from here
    watcher.hold_off("the saver started while logind's LockedHint was true")
    assert times("glimmerset: the session is locked: no saver behind its lock") >= 1, \
        f"the watcher did not say why the idle started no saver: {watcher.log()}"
    locked_hint("false")
    watcher.part.wait_ready(lambda: times(unlocked) == 1, 10, "the watcher learning of the unlock")
    move(sway)
    watcher.wait_lit(lit_on(sway, artefacts), 10, "the show lit at the next idle after the unlock")
    # logind gone while it says the session is locked: nobody holds the lock any more.
    move(sway)
    watcher.wait_no_saver(5, "a motion ending the saver after the unlock")
    locked_hint("true")
    watcher.part.wait_ready(lambda: times(locked) == 2, 10, "the watcher learning of the second lock")
    logind.stop()
    watcher.part.wait_ready(lambda: times(unlocked) == 2, 10, "the watcher learning that logind went")
    move(sway)
    watcher.wait_lit(lit_on(sway, artefacts), 10, "the show lit at the next idle after logind went")
    ended_leaving_nothing(watcher, sway, 5, 0, "SIGTERM ends the watcher that followed logind's lock")


def test_an_unknown_output_is_refused_at_the_start(sway):
    """As the saver refuses it, not at the first idle."""
    outcome = run(sway.argv([sway.user.program("glimmerset"), "--idle", "2", "--output", "NOWHERE"]), code=2,
                  message=re.compile(re.escape("no output is named 'NOWHERE' (outputs: HEADLESS-1, HEADLESS-2)")),
                  timeout=10)
    assert len(outcome.lines()) == 1, f"--idle with an unknown output: not one line: {outcome.describe()}"


def test_a_saver_that_cannot_start_is_reported_once_and_retried_after_activity(sway, parts, artefacts):
    """Its tuning file gone since the watcher started: tried again only after activity and
    the next idle, with no second line from the watcher."""
    tuning = sway.user.file("gone.txt", "randomSEED 7")
    watcher = watcher_on(sway, parts, artefacts, "--output", "HEADLESS-1", "--tuning", tuning)
    time.sleep(0.5)
    tuning.unlink()
    watcher.wait_said("cannot read tuning file", 10, "the first failed start", times=1)
    time.sleep(3)
    assert watcher.said("cannot read tuning file") == 1, "a failing saver was started again without activity"
    move(sway)
    watcher.wait_said("cannot read tuning file", 10, "the second failed start after activity and idle", times=2)
    assert watcher.part.running(), "a failing saver ended the watcher"
    lines = watcher.log().splitlines()
    assert watcher.said("the Wayland saver could not start") == 1 and len(lines) == 3, \
        f"a failing saver is not reported once: {lines}"
    ended_leaving_nothing(watcher, sway, 5, 0, "SIGTERM ends the watcher between failures")


def test_a_stopped_saver_is_ended_a_drawing_one_left_and_a_lost_compositor_ends_both(fresh_sway, parts, artefacts):
    """A saver that hangs (stopped here) while the user comes back: the frozen show must not
    stay. It no longer beats, so the watcher ends it, says so once, and stays."""
    sway = fresh_sway
    watcher = watcher_on(sway, parts, artefacts)
    hung = watcher.wait_lit(lit_on(sway, artefacts), 10, "the show started by a new watcher")
    subprocess.run(["kill", "-STOP", str(hung)], check=True)
    move(sway)
    sway.point("click")
    watcher.wait_no_saver(15, "the stopped saver ended after the user's return")
    wait_until(lambda: desktop_shown(sway, "HEADLESS-2", path=artefacts / "desktop.png"), 5,
               "the desktop back after the stopped saver")
    assert watcher.said("has not answered") == 1, f"a stopped saver is not reported once: {watcher.log()}"
    move(sway)  # as after any saver: the next one needs activity, then idle
    after = watcher.wait_lit(lit_on(sway, artefacts), 10, "the show lit again after activity and the next idle")
    assert after != hung, "the show after the stopped one is not a new child"
    move(sway)
    watcher.wait_no_saver(5, "a motion ending the saver after the stopped one")
    # One that is busy drawing, with the user away, is left alone however long it runs.
    busy = watcher.wait_lit(lit_on(sway, artefacts), 10, "the show lit once more")
    time.sleep(7)
    assert watcher.saver() == busy, "a saver drawing normally was ended"
    assert watcher.said("has not answered") == 1, "a saver drawing normally was taken for hung"
    sway.part.signal(signal.SIGKILL)
    ended_leaving_nothing(watcher, sway, 5, 1, "a compositor lost under the watcher ends it and its saver", sig=None)
    assert watcher.said("lost the connection to the Wayland compositor"), f"a lost compositor's reason: {watcher.log()}"


# --- the watcher's refusals: one line, code 2 ----------------------------------------------------
SECONDS = "--idle wants a whole number of seconds from 1 to 86400, not '{}'"
X11 = "this one is X11's (DISPLAY, no WAYLAND_DISPLAY); on X11, XScreenSaver"
REFUSALS = [
    # (the case, SECONDS, the session's variables, a piece of the one line)
    *[(f"SECONDS '{s}'", s, {"WAYLAND_DISPLAY": "wayland-9"}, SECONDS.format(s))
      for s in ("abc", "0", "-3", "1.5", "86401", "")],
    ("an X11 session", "2", {"DISPLAY": ":5"}, X11),
    ("an X11 session by its type", "2", {"XDG_SESSION_TYPE": "x11"}, "this one is X11's"),
]


@pytest.mark.parametrize("case, seconds, variables, message", REFUSALS, ids=[r[0] for r in REFUSALS])
def test_refusals_are_one_line_and_code_2(sway_user, case, seconds, variables, message):
    outcome = run(sway_user.argv([sway_user.program("glimmerset"), "--idle", seconds], sway_user.runtime(),
                                 **variables), code=2, message=re.compile(re.escape(message)), timeout=10)
    assert len(outcome.lines()) == 1, f"{case}: the message is not one line: {outcome.describe()}"


@pytest.mark.parametrize("session_type", ["", "wayland"], ids=["no type", "wayland"])
def test_no_wayland_display_yet_is_code_1_which_its_unit_restarts(sway_user, source, session_type):
    """WAYLAND_DISPLAY not given to it yet, at login: code 1, which the user unit restarts."""
    variables = {"XDG_SESSION_TYPE": session_type} if session_type else {}
    outcome = run(sway_user.argv([sway_user.program("glimmerset"), "--idle", "2"], sway_user.runtime(),
                                 **variables), code=1, message=re.compile(re.escape("WAYLAND_DISPLAY is not set (yet")),
                  timeout=10)
    assert len(outcome.lines()) == 1, f"no WAYLAND_DISPLAY yet: not one line: {outcome.describe()}"
    unit = (source / "assets/linux/glimmerset.service").read_text().splitlines()
    assert "Restart=on-failure" in unit and any(l.startswith("RestartSec=") for l in unit) \
        and "RestartPreventExitStatus=2" in unit, \
        "the user unit does not restart the watcher after code 1, with a pause, and not after 2"


def test_a_watcher_started_before_its_compositor_waits_for_it(sway_user, parts, artefacts):
    """A compositor not up yet at the name it was given: the watcher waits, says so once, and
    an end signal still ends it at once."""
    runtime = sway_user.runtime()
    argv = sway_user.argv([sway_user.program("glimmerset"), "--idle", "2"], runtime, "wayland-1")
    watcher = Watcher(parts, artefacts / "idle.log", argv)
    watcher.wait_said(re.compile("cannot connect to the Wayland display 'wayland-1'.*waiting"), 5,
                      "the watcher's wait for the compositor")
    time.sleep(2)
    assert watcher.part.running(), f"a watcher started before its compositor did not wait: {watcher.log()}"
    watcher.end(2, 0, "SIGTERM ends a watcher waiting for its compositor")
    assert not sway_user.ours(), "a glimmerset process is left after the waiting watcher"

    watcher = Watcher(parts, artefacts / "idle-2.log", argv)
    watcher.wait_said("waiting for the compositor", 5, "the watcher's wait for the compositor")
    sway = Sway(sway_user, artefacts / "sway", runtime=runtime)
    try:
        assert sway.display == "wayland-1", f"sway took the name {sway.display}, not the wayland-1 the watcher waits for"
        watcher.wait_said("the Wayland compositor answers now", 10, "the waiting watcher connected")
        move(sway)
        watcher.wait_lit(lit_on(sway, artefacts), 10, "the show started by the watcher that waited")
        assert len(watcher.log().splitlines()) == 2, f"the wait is not said once: {watcher.log()}"
        ended_leaving_nothing(watcher, sway, 5, 0, "SIGTERM ends the watcher that waited, and its saver")
    finally:
        sway.stop()
