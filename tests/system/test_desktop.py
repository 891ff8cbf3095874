"""The desktop program in a real window under Xvfb, by each way it shows a frame (the SDL
default, a copy, the renderer):
  - a start on a display that does not exist fails with a reason;
  - full screen, its title, class and icon; the start hints in its lower strip; mouse and
    keys (F1 shows the help panel); resized from outside, smaller and larger again, the show
    follows; closed from outside (the window destroyed) it ends with code 0 within 2 s, and
    so when a window manager asks it to close (WM_DELETE_WINDOW);
  - the settings window (/c): its picture shows, a click opens the web site and ends the
    run, a close opens nothing.
SMOKE_RESIZES (default 6) sets how many more quick resizes follow the first, checked one.
"""

import os
import re
import subprocess
import time
from pathlib import Path

import pytest
from PIL import ImageDraw

from support import pictures
from support import program as prog
from support.parts import PartFailed, tail
from support.waiting import WaitTimeout, wait_until
from support.x11 import ask_to_close

pytestmark = pytest.mark.x11

PRESENTS = {"default": None, "copy": "copy", "renderer": "renderer"}
SCREEN = (1024, 768)
HELP_CORNER = (0, 428, 520, 340)  # where the help panel stands, its grey text on the show


@pytest.fixture(params=list(PRESENTS))
def present(request):
    """The environment that picks the present path (GLIMMERSET_SDL_PRESENT)."""
    chosen = PRESENTS[request.param]
    env = {k: v for k, v in os.environ.items() if k != "GLIMMERSET_SDL_PRESENT"}
    if chosen:
        env["GLIMMERSET_SDL_PRESENT"] = chosen
    return env


def start(server, parts, program, log, env, *args):
    """The program started on server; (its part, its window) once the window is visible."""
    part = parts.start("glimmerset", [program, *args], log, env=server.env(env))
    window = part.wait_ready(lambda: server.find_window(pid=part.pid, name="^Glimmerset$"),
                             10, "the program's window")
    return part, window


def expect_end(part, what, seconds=2):
    code = part.wait(seconds)
    if code is None:
        raise PartFailed(f"{what}: still running {seconds} s later; its log ends:\n{tail(part.log)}")
    assert code == 0, f"{what}: exit code {code}; its log ends:\n{tail(part.log)}"


def a_display_that_is_not_there():
    for number in range(4000, 4100):
        if not Path(f"/tmp/.X11-unix/X{number}").exists() and not Path(f"/tmp/.X{number}-lock").exists():
            return f":{number}"
    pytest.fail("no free X display number between 4000 and 4099")


def test_a_start_without_a_display_fails_with_a_reason(program, artefacts, present):
    env = dict(present, DISPLAY=a_display_that_is_not_there())
    env.pop("WAYLAND_DISPLAY", None)
    outcome = prog.run([program], code=None, env=env, timeout=30)
    assert outcome.code != 0, f"without a display the program ended with code 0: {outcome.describe()}"
    assert any("cannot open a window" in line for line in outcome.lines()), outcome.describe()


def help_grey(picture):
    return pictures.label_text(pictures.crop(picture, HELP_CORNER), rows=HELP_CORNER[3])


def masked(picture, old_size, new_size):
    """The window's picture with the rectangle it had before blacked out when it grew (all of
    it counts when it shrank)."""
    image = pictures.load(picture)
    if old_size[0] < new_size[0] or old_size[1] < new_size[1]:
        ImageDraw.Draw(image).rectangle((0, 0, old_size[0] - 1, old_size[1] - 1), fill="black")
    return image


def assert_area_moves(server, window, part, artefacts, old_size, new_size, what):
    """The window's picture outside the rectangle it had before changes within 5 s (a frame
    may take a while on a busy machine): a window whose picture no longer reaches there
    stands still. Not one corner: the particles may leave any corner empty for a while."""
    first = masked(server.grab_window(window), old_size, new_size)
    first.save(artefacts / "area-a.png")

    def moved():
        part.check_running(what)
        later = masked(server.grab_window(window), old_size, new_size)
        later.save(artefacts / "area-b.png")
        return pictures.motion(first, later) > 0
    try:
        wait_until(moved, 5, f"{what}: the window's picture to change", interval=0.5)
    except WaitTimeout as error:
        raise AssertionError(f"{what}: the window's picture stands still ({error})")


def resize(server, window, part, size, pause):
    # --sync waits for a configure that a bare server may never send: then without it.
    try:
        server.xdotool("windowsize", "--sync", window, *size)
    except (AssertionError, subprocess.TimeoutExpired):
        server.xdotool("windowsize", window, *size)
    time.sleep(pause)  # the pace of the resizes is what is tried, not a wait for something
    part.check_running(f"after a resize to {size[0]}x{size[1]}")


def test_the_show_in_a_window(program, artefacts, parts, x_server, present):
    server = x_server(f"{SCREEN[0]}x{SCREEN[1]}")
    part, window = start(server, parts, program, artefacts / "glimmerset.log", present)
    shown = time.monotonic()
    assert server.window_geometry(window)[2:] == SCREEN, "the window is not the full screen"

    # What the desktop shows of it: the product's name, the class its desktop entry matches,
    # and an icon.
    assert server.xdotool("getwindowname", window) == "Glimmerset"
    def xprop(name):
        return subprocess.run(["xprop", "-id", window, name], env=server.env(),
                              capture_output=True, text=True, timeout=20, check=True).stdout
    assert '"glimmerset", "glimmerset"' in xprop("WM_CLASS"), xprop("WM_CLASS")
    assert "Icon (64 x 64)" in xprop("_NET_WM_ICON"), "the window has no 64x64 icon"

    # The keys steer this window: in its first seconds the frame-rate meter stands in the
    # lower strip (and the start notice beside it, while it lasts).
    def hints():
        part.check_running("before its start hints showed")
        shot = server.grab(artefacts / "shot.png")
        return shot if pictures.label_text(shot) >= 200 else None
    try:
        shot = wait_until(hints, 5, "the frame-rate meter or the start notice in the lower strip")
    except WaitTimeout as error:
        seen = pictures.label_text(artefacts / "shot.png")
        raise AssertionError(f"{error}: {seen} grey pixels there, not 200")

    # F1 in the first seconds only ends the start hint; by the fourth the panel answers it.
    # Keys go to the focused window, and a bare X server focuses nothing.
    time.sleep(max(0.0, shown + 4 - time.monotonic()))
    server.xdotool("windowfocus", "--sync", window)
    time.sleep(0.3)
    server.xdotool("mousemove", 300, 200)
    server.xdotool("key", "a", "F1", "Left")
    before = help_grey(shot)
    seen = [before]

    def help_panel():
        part.check_running("after mouse and keys")
        seen[0] = help_grey(server.grab(artefacts / "help.png"))
        return seen[0] > before + 1500
    # The panel shows within a few frames; on a busy machine a start that came late may
    # still have taken that F1 for the start hint, so one more F1 is given, once.
    try:
        wait_until(help_panel, 3.5, "the help panel", interval=0.5)
    except WaitTimeout:
        server.xdotool("key", "F1")
        try:
            wait_until(help_panel, 3.5, "the help panel", interval=0.5)
        except WaitTimeout:
            raise AssertionError(f"F1 showed no help panel ({before} grey pixels before, "
                                 f"{seen[0]} after)")

    # A window made smaller and then larger again (as a window manager may do): the show
    # goes on over the whole new area.
    small = (700, 500)
    resize(server, window, part, small, 1)
    assert_area_moves(server, window, part, artefacts, SCREEN, small, "after a resize to 700x500")
    resize(server, window, part, SCREEN, 1)
    assert_area_moves(server, window, part, artefacts, small, SCREEN, "after a resize to 1024x768")
    # Again and again, quickly: each resize makes a new frame while the window repaints the
    # old one, and a fault between the two shows only now and then.
    resizes = int(os.environ.get("SMOKE_RESIZES", "6"))
    for _ in range(resizes):
        resize(server, window, part, small, 0.3)
        resize(server, window, part, SCREEN, 0.3)
    assert_area_moves(server, window, part, artefacts, small, SCREEN,
                      f"after {resizes} more resizes")

    # Closed the way another X client would do it: the window destroyed outright.
    server.xdotool("windowclose", window)
    expect_end(part, "the show after its window was destroyed")


def test_a_window_managers_close_ends_the_show(program, artefacts, parts, x_server):
    server = x_server(f"{SCREEN[0]}x{SCREEN[1]}")
    part, window = start(server, parts, program, artefacts / "glimmerset.log", dict(os.environ))
    ask_to_close(server.display, window)
    expect_end(part, "the show after WM_DELETE_WINDOW")


@pytest.fixture
def opener(artefacts):
    """The desktop's opener replaced by one that only notes the address: no browser starts.
    Its folder, and the file the addresses go to."""
    folder = artefacts / "opener"
    folder.mkdir()
    script = folder / "xdg-open"
    script.write_text(f'#!/bin/sh\necho "$@" >> "{folder}/opened"\n')
    script.chmod(0o755)
    return folder, folder / "opened"


def start_settings(server, parts, program, artefacts, present, opener_folder):
    env = dict(present, PATH=f"{opener_folder}:{present.get('PATH', '')}")
    part = parts.start("glimmerset /c", [program, "/c"], artefacts / "settings.log",
                       env=server.env(env))
    window = part.wait_ready(lambda: server.find_window(pid=part.pid), 10, "the settings window")
    return part, window


def wait_painted(server, window, part, artefacts):
    """The settings' picture shows: more than 8 colours above its buttons' strip."""
    def painted():
        picture = server.grab_window(window, artefacts / "settings.png")
        return pictures.colours(pictures.crop(picture, (0, 0, 232, 217))) > 8
    part.wait_ready(painted, 5, "the settings window's picture (more than 8 colours)")


def test_a_click_in_the_settings_opens_the_web_site(program, artefacts, parts, x_server,
                                                    present, opener):
    server = x_server(f"{SCREEN[0]}x{SCREEN[1]}")
    part, window = start_settings(server, parts, program, artefacts, present, opener[0])
    assert server.window_geometry(window)[2:] == (238, 242), "the settings window's size"
    wait_painted(server, window, part, artefacts)
    server.xdotool("mousemove", "--window", window, 100, 100, "mousedown", 1)
    if part.wait(1.2) is not None:
        raise PartFailed(f"the settings ended while the button was still down; "
                         f"its log ends:\n{tail(part.log)}")
    server.xdotool("mouseup", 1)
    expect_end(part, "the settings after the click")
    opened = opener[1].read_text() if opener[1].exists() else ""
    assert re.search(r"^https?://", opened, re.M), f"the click opened no web site: {opened!r}"


def test_closing_the_settings_opens_nothing(program, artefacts, parts, x_server, present, opener):
    server = x_server(f"{SCREEN[0]}x{SCREEN[1]}")
    part, window = start_settings(server, parts, program, artefacts, present, opener[0])
    wait_painted(server, window, part, artefacts)
    server.xdotool("windowclose", window)
    expect_end(part, "the settings after a close")
    assert not opener[1].exists(), f"closing the settings opened {opener[1].read_text()}"
