"""The Wayland saver under the compositors of the two big desktops: GNOME's mutter (no
layer shell: the saver covers each output with a full-screen window) and KDE Plasma's KWin
(a layer shell), each nested in an Xvfb with two outputs of 800x600 side by side.

On each desktop: the show is lit on both outputs in thousands of colours (under GNOME
covering each, hardly a pixel of mutter's own background left); a one-pixel motion leaves
it running; a motion of many pixels, a key and a click each end it within a second with
code 0; an unknown --output is refused with the names there are, a known one puts the show
on that output and the other is black (under GNOME: not mutter's background); SIGTERM ends
it; under GNOME the desktop's background is back after it.
"""

import re
import signal
import time

import pytest

from support import pictures
from support.program import run
from support.waiting import Seen, wait_until

# A few of the show's pixels match mutter's background by chance; a covered output has
# fewer than this many as the background had them.
BACKGROUND_LEFT = 480
SETTLE = 0.5  # seconds between the show lit on both outputs and the first input


@pytest.fixture
def desktop(nested_desktops, desktop_kind, artefacts):
    desktop = nested_desktops.get(desktop_kind, outputs=2, size="800x600", screen="1600x600")
    desktop.link_log(artefacts)
    return desktop


def start_saver(parts, artefacts, program, desktop, *args):
    return parts.start("the saver", [program, "--wayland-saver", *args], artefacts / "saver.log",
                       env=desktop.client_env())


def lit(desktop, k, artefacts):
    """Thousands of colours, and (where the desktop draws a background) hardly a pixel as
    the output's background had it: the show covers the output."""
    shot = desktop.shot(k, artefacts / f"lit{k}.png")
    colours = pictures.colours(shot)
    if not desktop.backgrounds:
        return Seen(pictures.lit(shot), f"output {k}: {colours} colours")
    left = pictures.alike(desktop.backgrounds[k - 1], shot)
    return Seen(pictures.lit(shot) and left < BACKGROUND_LEFT,
                f"output {k}: {colours} colours, {left} pixels as its background had them")


def black(desktop, k, artefacts):
    shot = desktop.shot(k, artefacts / f"black{k}.png")
    return Seen(pictures.is_black(shot), f"output {k}: its brightest channel {pictures.brightest(shot)}")


def show_up(parts, artefacts, program, desktop, *args):
    """The show lit on both outputs. The pointer rests inside output 1 from before the
    start, so that the first motion the saver sees is the test's own."""
    desktop.pointer_to(1)
    saver = start_saver(parts, artefacts, program, desktop, *args)
    saver.wait_ready(lambda: lit(desktop, 1, artefacts), 10, f"{desktop.name}: the show lit on output 1")
    # Every output shows the show; should it go back to one output with the others
    # covered in black, this is the one check to change.
    saver.wait_ready(lambda: lit(desktop, 2, artefacts), 5, f"{desktop.name}: the show lit on output 2 too")
    # Nested mutter hands the keyboard to a new window a moment after it is drawn: a key
    # sooner goes to nobody, the saver's or not. A person looks before pressing.
    time.sleep(SETTLE)
    return saver


def expect_end(saver, seconds, what):
    code = saver.wait(seconds)
    log = saver.log.read_text(errors="replace").strip().splitlines()
    assert code is not None, f"{what}: the saver still runs after {seconds} s"
    assert code == 0, f"{what}: the saver ended with code {code} ({log[-1] if log else 'nothing said'})"


def background_back(desktop, k):
    """Under GNOME, mutter's background on output k once the show has gone."""
    if desktop.kind == "gnome":
        wait_until(lambda: desktop.drawn(k), 5, f"GNOME: mutter's background back on output {k}")


def one_pixel_first(desktop, saver):
    desktop.motion(1, 0)
    time.sleep(1)
    assert saver.running(), f"{desktop.name}: a one-pixel motion ended the saver"


ENDS = {
    # name: (what comes first, with the show still on; the input that ends it)
    "motion": (one_pixel_first, lambda d: d.motion(40, 0)),
    "key": (None, lambda d: d.key("space")),
    "click": (None, lambda d: d.click()),
}


@pytest.mark.parametrize("end", ENDS)
def test_the_show_lit_on_both_outputs_ends_at_the_input(desktop, parts, artefacts, program, end):
    before, input_ = ENDS[end]
    saver = show_up(parts, artefacts, program, desktop)
    if before:
        before(desktop, saver)
    input_(desktop)
    expect_end(saver, 1, f"{desktop.name}: a {end} ends the saver")
    background_back(desktop, 1)


def test_an_unknown_output_is_refused_and_a_known_one_shows_the_show_alone(desktop, parts, artefacts, program):
    refusal = run([program, "--wayland-saver", "--output", "NOWHERE"], code=2, env=desktop.client_env(),
                  timeout=10)
    lines = refusal.lines()
    assert len(lines) == 1, f"{desktop.name}: an unknown output: not one line: {refusal.describe()}"
    named = re.search(r"no output is named 'NOWHERE' \(outputs: (.*)\)$", lines[0])
    assert named, f"{desktop.name}: an unknown output's refusal names no outputs: {lines[0]}"
    names = named.group(1).split(", ")
    assert len(names) == 2, f"{desktop.name}: not two output names: {lines[0]}"

    desktop.pointer_to(1)
    saver = start_saver(parts, artefacts, program, desktop, "--output", names[1])
    saver.wait_ready(lambda: lit(desktop, 2, artefacts), 10, f"{desktop.name}: the show lit on {names[1]} (output 2)")
    saver.wait_ready(lambda: black(desktop, 1, artefacts), 5, f"{desktop.name}: output 1 black beside --output")
    saver.signal(signal.SIGTERM)
    expect_end(saver, 1, f"{desktop.name}: SIGTERM ends the saver")
    background_back(desktop, 2)
