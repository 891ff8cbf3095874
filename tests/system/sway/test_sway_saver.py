"""The Wayland saver under a headless sway of two outputs, run as the user glimmerset-test.

The show is lit on both outputs (of two sizes) in thousands of colours, not the desktop,
with no key hint and no frame-rate meter in its first seconds; a key, a click and a motion
each end it within a second with code 0, a one-pixel motion does not, and --verbose says
what it chose and why it ended; --output puts the show on one output and the other is
black, an unknown one is refused with the names on offer; an output scaled 2x gets a
picture of its full pixel size; out of memory is one line and code 1; an output added while
running joins the show (black beside --output); SIGTERM, SIGINT and SIGHUP end it; a
compositor killed under it ends it; a compositor without a layer shell, or none at all, is
refused with one line and code 2, as is a WAYLAND_SOCKET that is no connection; under a
screen locker's own compositor it is the lock's background; swayidle starts it when the
session is idle and a key ends it, leaving nothing behind; the desktop window fills its
output and Esc ends it.
"""

import os
import re
import signal
import subprocess
import time

import pytest
from PIL import Image, ImageChops

from support import pictures
from support.program import run
from support.parts import Parts
from support.sway import black, desktop_shown, expect_end, lit
from support.waiting import wait_until

pytestmark = pytest.mark.wayland


def start_saver(sway, parts, artefacts, *args, name="the saver"):
    return parts.start(name, sway.argv([sway.user.program("glimmerset"), "--wayland-saver", *args]),
                       artefacts / "saver.log")


def wait_lit(part, sway, output, artefacts, seconds=10):
    part.wait_ready(lambda: lit(sway, output, artefacts / f"lit-{output}.png"), seconds, f"the show lit on {output}")
    return pictures.load(artefacts / f"lit-{output}.png")


def said(part, *lines):
    """--verbose said each line (a regex, matched whole) with the program's name before it."""
    log = part.log.read_text(errors="replace").splitlines()
    for line in lines:
        assert any(re.fullmatch(f"glimmerset: {line}", said) for said in log), \
            f"--verbose did not say '{line}': {log}"


def no_key_hints(picture, what):
    """Any key ends the saver: the lower strip shows no key hint and no meter."""
    text = pictures.label_text(picture)
    assert text < 100, f"{what}: the lower strip shows label text ({text} pixels): a key hint or the meter"


def test_the_show_on_each_output_at_its_size_and_a_key_ends_it(sway, parts, artefacts):
    # HEADLESS-2 has another size and shape: it shows the same picture scaled, its centre kept.
    sway.msg("output", "HEADLESS-2", "mode", "1024x768")
    try:
        saver = start_saver(sway, parts, artefacts)
        first = wait_lit(saver, sway, "HEADLESS-1", artefacts)
        assert first.size == (1280, 720), f"HEADLESS-1's picture is {first.size}"
        no_key_hints(first, "the saver's first picture")
        second = wait_lit(saver, sway, "HEADLESS-2", artefacts, 5)
        assert second.size == (1024, 768), f"HEADLESS-2's picture is {second.size}"
        sway.type_key("space")
        log = expect_end(saver, 1, "a key ends the saver")
        assert log == "", f"the saver said something unasked: {log}"
        wait_until(lambda: desktop_shown(sway, "HEADLESS-2", 1024, 768, artefacts / "desktop.png"), 5,
                   "the desktop back on HEADLESS-2")
    finally:
        sway.msg("output", "HEADLESS-2", "mode", "1280x720")


def test_a_click_ends_it_and_verbose_says_what_it_chose(sway, parts, artefacts):
    saver = start_saver(sway, parts, artefacts, "--verbose")
    wait_lit(saver, sway, "HEADLESS-1", artefacts)
    sway.point("click")
    expect_end(saver, 1, "a click ends the saver")
    said(saver, "surfaces: the layer shell's overlay layer", "output HEADLESS-1: 1280x720 at scale 1, lit",
         "output HEADLESS-2: 1280x720 at scale 1, lit", "render threads: 1 \\(as many as the frames need, at most [0-9]*\\)", "present: .*",
         "the Wayland saver ends: a button was pressed")


def test_motions_of_a_pixel_leave_it_one_of_many_ends_it(sway, parts, artefacts):
    saver = start_saver(sway, parts, artefacts)
    wait_lit(saver, sway, "HEADLESS-1", artefacts)
    sway.point("move 1 0")
    time.sleep(1)
    assert saver.running(), "a one-pixel motion ended the saver"
    sway.point("move 1 0")
    time.sleep(0.5)
    assert saver.running(), "two one-pixel motions ended the saver"
    sway.point("move 40 0")
    expect_end(saver, 1, "a motion of 40 pixels ends the saver")


def test_output_puts_the_show_on_one_and_sigterm_ends_it(sway, parts, artefacts):
    saver = start_saver(sway, parts, artefacts, "--output", "HEADLESS-2", "-v")
    wait_lit(saver, sway, "HEADLESS-2", artefacts)
    saver.wait_ready(lambda: black(sway, "HEADLESS-1", artefacts / "black-HEADLESS-1.png"), 5, "HEADLESS-1 black")
    saver.signal(signal.SIGTERM)
    expect_end(saver, 1, "SIGTERM ends the saver")
    said(saver, "output HEADLESS-1: 1280x720 at scale 1, black", "output HEADLESS-2: 1280x720 at scale 1, lit",
         re.escape("the saver ends: an end signal (SIGTERM, SIGINT or SIGHUP)"))


def test_an_unknown_output_is_refused_with_the_names_on_offer(sway):
    run(sway.argv([sway.user.program("glimmerset"), "--wayland-saver", "--output", "NOWHERE"]), code=2,
        message=re.compile(re.escape("no output is named 'NOWHERE' (outputs: HEADLESS-1, HEADLESS-2)")), timeout=10)


def fine_detail(picture):
    """Pixels that halving and doubling change. A picture drawn at half size and doubled is
    made of 2x2 blocks, which that leaves as they are; one drawn at the full size loses its
    fine detail."""
    image = pictures.load(picture)
    blocks = image.resize((image.width // 2, image.height // 2), Image.NEAREST).resize(image.size, Image.NEAREST)
    r, g, b = ImageChops.difference(image, blocks).split()
    changed = ImageChops.lighter(ImageChops.lighter(r, g), b).point(lambda v: 255 if v else 0)
    return changed.histogram()[255]


def test_an_output_at_scale_2_gets_a_picture_of_its_full_pixel_size(sway, parts, artefacts):
    sway.msg("output", "HEADLESS-2", "scale", "2")
    try:
        saver = start_saver(sway, parts, artefacts, "--output", "HEADLESS-2")
        shot = wait_lit(saver, sway, "HEADLESS-2", artefacts)
        assert shot.size == (1280, 720), f"the scaled output's picture is {shot.size}"
        detail = fine_detail(shot)
        assert detail >= 2000, f"the scaled output's picture is doubled, not drawn at its pixels ({detail})"
        saver.signal(signal.SIGINT)
        expect_end(saver, 1, "SIGINT ends the saver")
    finally:
        sway.msg("output", "HEADLESS-2", "scale", "1")


def test_out_of_memory_is_one_line_and_code_1(sway):
    # The show on an output of 4096 x 4096 with one render thread, under a limit that leaves
    # room for the program but not for its frame.
    sway.msg("output", "HEADLESS-2", "mode", "4096x4096")
    try:
        outcome = run(sway.argv(["/bin/bash", "-c", 'ulimit -v 100000 && exec "$@"', "-",
                                 sway.user.program("glimmerset"), "--wayland-saver", "--output", "HEADLESS-2",
                                 "--threads", "1"]), code=1, timeout=20)
        said = (outcome.stdout + outcome.stderr).decode(errors="replace")
        assert said == "glimmerset: not enough memory for a 4096 × 4096 frame\n", \
            f"out of memory: the message is not the one line: {said!r}"
    finally:
        sway.msg("output", "HEADLESS-2", "mode", "1280x720")


def test_an_added_output_joins_the_show_or_is_black_beside_output(fresh_sway, parts, artefacts):
    sway = fresh_sway
    saver = start_saver(sway, parts, artefacts)
    wait_lit(saver, sway, "HEADLESS-1", artefacts)
    sway.msg("create_output")
    wait_lit(saver, sway, "HEADLESS-3", artefacts)
    saver.signal(signal.SIGHUP)
    expect_end(saver, 1, "SIGHUP ends the saver")
    saver = start_saver(sway, parts, artefacts, "--output", "HEADLESS-1", name="the saver with --output")
    wait_lit(saver, sway, "HEADLESS-1", artefacts)
    sway.msg("create_output")
    saver.wait_ready(lambda: black(sway, "HEADLESS-4", artefacts / "black-HEADLESS-4.png"), 10,
                     "the added output HEADLESS-4 black")
    saver.signal(signal.SIGHUP)
    expect_end(saver, 1, "SIGHUP ends the saver with --output")


def test_a_compositor_killed_under_it_ends_it(fresh_sway, parts, artefacts):
    saver = start_saver(fresh_sway, parts, artefacts, "--output", "HEADLESS-1")
    wait_lit(saver, fresh_sway, "HEADLESS-1", artefacts)
    fresh_sway.part.signal(signal.SIGKILL)
    expect_end(saver, 2, "a compositor killed under the saver ends it")


# --- no layer shell (GNOME's compositor has none), no compositor at all: one line, code 2 ----
REFUSALS = {
    "no layer shell": ("neither a layer shell (zwlr_layer_shell_v1) nor xdg-shell", {}),
    "no Wayland display": ("cannot connect to the Wayland display 'nowhere-0'", {"WAYLAND_DISPLAY": "nowhere-0"}),
    "a WAYLAND_SOCKET that is no connection": ("handed over in WAYLAND_SOCKET cannot be used",
                                               {"WAYLAND_SOCKET": "57"}),
}


@pytest.fixture(scope="module")
def bare_compositor(sway_user, results):
    """A compositor without a layer shell or xdg-shell, at bare-0 in a runtime folder."""
    runtime = sway_user.runtime()
    parts = Parts()
    part = parts.start("the compositor without a layer shell",
                       sway_user.argv([sway_user.program("wayland_test_bare_compositor"), "bare-0"], runtime),
                       results / "test_sway_saver" / "bare-compositor.log")
    part.wait_ready(lambda: "ready" in part.log.read_text(), 5, "the compositor without a layer shell")
    yield runtime
    parts.stop_all()


@pytest.mark.parametrize("what", REFUSALS)
def test_refusals_are_one_line_and_code_2(sway_user, bare_compositor, what):
    pattern, variables = REFUSALS[what]
    env = {"WAYLAND_DISPLAY": "bare-0", **variables}
    display = env.pop("WAYLAND_DISPLAY")
    outcome = run(sway_user.argv([sway_user.program("glimmerset"), "--wayland-saver"], bare_compositor, display,
                                 **env), code=2, message=re.compile(re.escape(pattern)), timeout=10)
    assert len(outcome.lines()) == 1, f"{what}: the message is not one line: {outcome.describe()}"


# --- the show as a screen locker's background: the locker's own compositor (no seat, no xdg
# --- shell, two outputs, one at scale 2) hands the saver its connection in WAYLAND_SOCKET
LOCKER_CASES = {
    "the show until the connection closes": (
        [], ["no seat: only the connection or an end signal ends the run",
             "the Wayland saver ends: the connection to the compositor was lost"]),
    "a REPEAT ends the run for the locker to start it again": (
        ["--ends-itself"], ["a REPEAT ends the run: the connection was handed over, its owner starts the saver again"]),
}


@pytest.mark.parametrize("case", LOCKER_CASES)
def test_as_a_lockers_background(sway_user, artefacts, case):
    before, lines = LOCKER_CASES[case]
    saver = [sway_user.program("glimmerset"), "--wayland-saver", "--verbose"]
    if before:
        saver += ["--tuning", sway_user.file("repeat.txt", "randomSEED 7 2 REPEAT")]
    done = subprocess.run(sway_user.argv([sway_user.program("wayland_test_locker_compositor"), *before, *saver],
                                         sway_user.runtime()), capture_output=True, timeout=60)
    (artefacts / "locker.out").write_bytes(done.stdout)
    (artefacts / "saver.log").write_bytes(done.stderr)
    out = done.stdout.decode(errors="replace")
    assert done.returncode == 0, f"{case}: " + ("\n".join(l for l in out.splitlines() if "FAIL" in l)
                                                or f"code {done.returncode}")
    log = done.stderr.decode(errors="replace").splitlines()
    for line in lines:
        assert f"glimmerset: {line}" in log, f"--verbose did not say '{line}': {log}"


def test_swayidle_starts_it_at_idle_and_a_key_ends_it_leaving_nothing(sway, parts, artefacts):
    user = sway.user
    idle = parts.start("swayidle", sway.argv(["swayidle", "-w", "timeout", "2",
                                              f"exec {user.program('glimmerset')} --wayland-saver"]),
                       artefacts / "swayidle.log")
    idle.wait_ready(lambda: lit(sway, "HEADLESS-1", artefacts / "lit.png"), 10, "the show started by swayidle")
    savers = user.ours()
    assert savers, "no saver process under swayidle"
    sway.type_key("Return")
    wait_until(lambda: savers[0] not in user.ours(), 1, "a key ending the saver swayidle started")
    idle.stop()
    # swayidle may have started another run in the meantime (the key was activity, then 2 s
    # of quiet): those are its, and end with it here.
    for number in (signal.SIGTERM, signal.SIGKILL):
        left = user.ours()
        for pid in left:
            try:
                os.kill(pid, number)
            except ProcessLookupError:
                pass
        if left and number == signal.SIGTERM:
            deadline = time.monotonic() + 2  # two seconds' grace, then KILL
            while user.ours() and time.monotonic() < deadline:
                time.sleep(0.1)
    assert not user.ours(), "a saver is still running"
    wait_until(lambda: desktop_shown(sway, "HEADLESS-2", path=artefacts / "desktop.png"), 5,
               "the desktop back after the saver")


def test_the_desktop_window_fills_its_output_and_esc_ends_it(sway, parts, artefacts):
    window = parts.start("the desktop window", sway.argv([sway.user.program("glimmerset")]), artefacts / "window.log")

    def filled():
        return lit(sway, "HEADLESS-1", artefacts / "HEADLESS-1.png") or lit(sway, "HEADLESS-2",
                                                                            artefacts / "HEADLESS-2.png")
    window.wait_ready(filled, 10, "the desktop window filling an output")
    sway.type_key("Escape")
    expect_end(window, 1, "Esc ends the desktop window")
