"""Outputs that go unseen or go away, under a sway nested in a window per output of another
(a headless sway cannot remove its outputs; closing the parent's window takes its output
away): frames follow the compositor, nothing drawn while no output is seen; removing a
black output leaves the show, removing the one --output names ends it; without --output
removing lit outputs one by one leaves the show on the rest until the last goes."""

import signal
import time

import pytest

from support.sway import Sway, black, expect_end, lit

pytestmark = pytest.mark.wayland


@pytest.fixture
def nested(sway_user, artefacts):
    """(the parent sway of one output, the sway nested in it with WL-1 and WL-2)."""
    parent = Sway(sway_user, artefacts / "parent", outputs=1)
    try:
        inner = Sway(sway_user, artefacts / "nested", WAYLAND_DISPLAY=f"{parent.runtime}/{parent.display}",
                     WLR_BACKENDS="wayland", WLR_WL_OUTPUTS=2)
    except BaseException:
        parent.stop()
        raise
    yield parent, inner
    inner.stop()
    parent.stop()


def start_saver(sway, parts, artefacts, *args):
    return parts.start("the saver", sway.argv([sway.user.program("glimmerset"), "--wayland-saver", *args]),
                       artefacts / "saver.log")


def wait_lit(saver, sway, output, artefacts, seconds=10, what=None):
    saver.wait_ready(lambda: lit(sway, output, artefacts / f"lit-{output}.png"), seconds,
                     what or f"the show lit on {output}")


def window(output):
    return f'[title="wlroots - {output}"]'


def close_output(parent, output):
    """The parent closes the window that is the nested sway's output."""
    parent.msg(window(output), "kill")


def ticks(pid):
    """A process's processor time so far, in clock ticks."""
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def ticks_over(pid, seconds):
    start = ticks(pid)
    time.sleep(seconds)
    return ticks(pid) - start


def test_frames_follow_the_compositor_nothing_drawn_while_no_output_is_seen(nested, parts, artefacts):
    """Neither a headless nor a nested sway can power its outputs down, but the parent sends
    the nested one no frames for windows on a workspace nobody sees, and the nested one then
    draws nothing, as a compositor does with its outputs off: no frame callback comes and
    the saver sleeps in poll."""
    parent, sway = nested
    saver = start_saver(sway, parts, artefacts)
    wait_lit(saver, sway, "WL-1", artefacts)
    drawing = ticks_over(saver.pid, 3)
    for output in ("WL-1", "WL-2"):
        parent.msg(window(output), "move", "workspace", "unseen")
    time.sleep(1)
    resting = ticks_over(saver.pid, 3)
    assert saver.running(), "the saver ended when its outputs were hidden"
    assert resting <= drawing // 10, \
        f"with every output hidden the saver still used {resting} ticks in 3 s (drawing: {drawing})"
    parent.msg(window("WL-2"), "move", "workspace", "1")
    back = ticks_over(saver.pid, 3)
    assert back > drawing // 4, f"with an output seen again the saver drew nothing ({back} ticks in 3 s)"
    wait_lit(saver, sway, "WL-2", artefacts, 5, "the show lit on WL-2 again")
    parent.msg(window("WL-1"), "move", "workspace", "1")
    saver.signal(signal.SIGTERM)
    expect_end(saver, 1, "SIGTERM ends the saver")


def test_removing_a_black_output_leaves_it_removing_the_one_output_names_ends_it(nested, parts, artefacts):
    parent, sway = nested
    saver = start_saver(sway, parts, artefacts, "--output", "WL-1")
    wait_lit(saver, sway, "WL-1", artefacts)
    saver.wait_ready(lambda: black(sway, "WL-2", artefacts / "black-WL-2.png"), 5, "WL-2 black")
    sway.msg("create_output")
    saver.wait_ready(lambda: black(sway, "WL-3", artefacts / "black-WL-3.png"), 10, "the added output WL-3 black")
    close_output(parent, "WL-3")
    time.sleep(1)
    assert saver.running(), "removing a black output ended the saver"
    wait_lit(saver, sway, "WL-1", artefacts, 5, "the show lit on WL-1 after WL-3 went")
    close_output(parent, "WL-1")
    expect_end(saver, 1, "removing the output --output named ends the saver")


def test_removing_lit_outputs_leaves_the_show_on_the_rest_until_the_last(nested, parts, artefacts):
    """Without --output every output is lit: removing one leaves the show on the others,
    and only removing the last ends the run."""
    parent, sway = nested
    sway.msg("create_output")
    saver = start_saver(sway, parts, artefacts)
    for output in ("WL-1", "WL-2", "WL-3"):
        wait_lit(saver, sway, output, artefacts)
    for gone, left in (("WL-1", "WL-3"), ("WL-2", "WL-3")):
        close_output(parent, gone)
        time.sleep(1)
        assert saver.running(), f"removing the lit output {gone} ended the saver"
        wait_lit(saver, sway, left, artefacts, 5, f"the show lit on {left} after {gone} went")
    close_output(parent, "WL-3")
    expect_end(saver, 1, "removing the last output ends the saver")
