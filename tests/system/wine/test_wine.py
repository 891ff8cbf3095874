"""The Windows build under Wine, on the session's virtual X display and in its one prefix:

  unit      the GoogleTest suite (glimmerset_tests.exe) passes
  race      the worker's start against a close at that very moment, and a stopped worker's
            thread: those tests again and again, each round in a program of its own, with
            busy loops on the processors beside them
  pixels    the Windows headless renderer gives the same pixels as the Linux one, and writes
            a picture and a recording under a name outside the code page and the basic plane
  run       "/s": the full-screen show lights the screen (the start hints in its lower strip),
            goes on as it was when another program sends it the X hack's resize message, Esc
            ends it within two seconds with exit code 0, and the launcher got its message
  monitors  "/s" with two monitors: the show's window fills the primary one and the other
            shows the same picture, fitted to its own size, in the kaleidoscope (K) too; Esc
            on the show, or a close from another program, ends the run with code 0
  preview   "/p HWND": the saver fills a 152x112 preview area with a child window of its own
            and ends with code 0 when that area's window goes away; "/p 0" ends at once
  settings  "/c": the settings window shows its picture in a client area of exactly 232x217,
            at 96 and at 144 DPI; a click opens the web site and ends the program, the close
            box and Esc end it without opening anything; "/c:HWND" is owned by that window,
            centred on it and gone with it
  pe        both .scr files are GUI programs of the right kind (PE32 / PE32+) that import
            nothing but system DLLs

GLIMMERSET_TEST_PREVIEW_PICTURE=1 also compares the preview area with the preview picture:
off by default, as Wine 8 shows nothing of a child window that belongs to another process.
Wine takes its monitors from Xinerama when the X server has no RandR: the monitors checks run
the saver on a nested Xephyr with two Xinerama screens side by side and RandR off.
"""

import os
import re
import subprocess
import time

import pytest
from PIL import Image, ImageOps

from support import pictures
from support.program import run
from support.waiting import wait_until
from support.parts import Parts
from support.wine import crash_report, end_within, find_window, visible_windows, winpath
from support.xserver import XServer

pytestmark = [pytest.mark.wine, pytest.mark.usefixtures("wine_display")]

TITLE = "ScreenHarbor ScreenSaver"
# The launcher message the saver sends when the viewer exits: the copy message with wParam
# 347347347 and lParam = target frame rate / 5 | speed mode << 6. A run that nobody steered
# still has the start values: 25 frames per second and speed mode 1, so 5 | 64 = 69.
LAUNCHER_MESSAGE = f"copy 347347347 {25 // 5 | 1 << 6}"
# "Within two seconds", measured from the key press, click or close to the end of the
# process, with one second more for Wine: the key or click travels through the X server and
# the Wine server, and the process's end through both again, which on a loaded machine adds
# a few hundred milliseconds that a Windows machine does not have.
EXIT_LIMIT_MS = 3000
SCREEN = (0, 0, 1024, 768)


# ---------------------------------------------------------------------------------------------
# What the checks share

def gtest_failures(log_text):
    """Each failed test's own output, from its start to its verdict."""
    reports, report = [], []
    for line in log_text.splitlines():
        if line.startswith("[ RUN"):
            report = []
        report.append("  " + line)
        if re.match(r"^\[  FAILED  \] .*\(", line):
            reports.append("\n".join(report))
    return "\n".join(reports)


def run_logged(wine_prefix, argv, log, cwd, timeout=300):
    """Runs a Wine program to its end; (exit code, its output), the output kept in `log`."""
    code = wine_prefix.run(argv, log, cwd=cwd, timeout=timeout)
    return code, log.read_text(errors="replace")


def tool(wine_prefix, helpers, cwd, *args):
    """window_tool.exe ARGS...: its output; fails when it fails."""
    log = cwd / f"window_tool-{args[0]}.log"
    code, output = run_logged(wine_prefix, [helpers["window_tool"], *args], log, cwd, timeout=60)
    assert code == 0, f"window_tool {' '.join(args)} ended with code {code}: {output.strip()}"
    return output.replace("\r", "").strip()


def lit_share(picture):
    """The share of the picture that is not (nearly) black: grey above 3% of white."""
    return pictures.luma_share(picture, 0.03)


def wait_for_show(x_server, part, shot, boxes, seconds=30):
    """Screenshots until every box of the screen shows over 1000 colours (the cloud), at most
    `seconds`; the last screenshot and its colours per box."""
    deadline = time.monotonic() + seconds
    while True:
        picture = x_server.grab(shot)
        counts = [pictures.colours(pictures.crop(picture, box)) for box in boxes]
        if all(n > 1000 for n in counts) or time.monotonic() > deadline:
            return picture, counts
        part.check_running("while its show should start")
        time.sleep(0.5)


def press_escape(x_server, window):
    x_server.xdotool("windowfocus", window, check=False)
    time.sleep(0.2)
    since = time.monotonic()
    x_server.xdotool("key", "Escape")
    return since


def assert_ends(part, since, cause, limit_ms=EXIT_LIMIT_MS):
    code, elapsed = end_within(part, limit_ms, since)
    assert code is not None, f"the {part.name} still runs {elapsed:.0f} ms after {cause} (limit {limit_ms} ms)"
    print(f"the {part.name} ended {elapsed:.0f} ms after {cause}, exit code {code}")
    assert code == 0, f"after {cause} the {part.name} ended with code {code}; its log {part.log}"


# ---------------------------------------------------------------------------------------------
# unit and race

def test_unit_suite(wine_prefix, win64, source, artefacts):
    tests = win64 / "glimmerset_tests.exe"
    assert tests.exists(), f"no {tests}"
    # From a folder under / the suite's Unix paths resolve through drive Z:.
    code, log = run_logged(wine_prefix, [tests, "--gtest_color=no"], artefacts / "unit.log", source)
    failed = re.findall(r"^\[  FAILED  \] (\S+)$", log, re.MULTILINE)
    assert code == 0, (f"glimmerset_tests.exe ended with code {code}; failed: {' '.join(failed) or '?'}\n"
                       f"{gtest_failures(log) or log[-3000:]}")
    assert re.search(r"^\[  PASSED  \]", log, re.MULTILINE), "glimmerset_tests.exe did not finish its run"
    assert not crash_report(artefacts / "unit.log"), f"glimmerset_tests.exe crashed:\n{crash_report(artefacts / 'unit.log')}"


# The race of a worker's start with a close: rounds of the tests in programs of their own,
# beside busy loops that keep every thread short of processor time, as a loaded machine
# does. Each program runs a limited number of rounds: every round parks the workers its
# closes stopped inside their process (they hold the show's state and may never go on),
# about fifteen, and under Wine each thread holds descriptors of its own, so that after some
# 35 rounds a program has none left (1024 open files).
RACE_PROGRAMS = 8
RACE_ROUNDS = 20
RACE_LOAD = 8
RACE_FILTER = "WorkerStartTest.*"


class TestRace:
    @pytest.fixture(scope="class")
    def busy_loops(self):
        loops = [subprocess.Popen(["bash", "-c", "while :; do :; done"]) for _ in range(RACE_LOAD)]
        yield loops
        for loop in loops:
            loop.kill()
            loop.wait()

    @pytest.mark.parametrize("program", range(1, RACE_PROGRAMS + 1))
    def test_race(self, busy_loops, program, wine_prefix, win64, source, artefacts):
        log = artefacts / "race.log"
        try:
            code, text = run_logged(wine_prefix, [win64 / "glimmerset_tests.exe", "--gtest_color=no",
                                    f"--gtest_filter={RACE_FILTER}", f"--gtest_repeat={RACE_ROUNDS}"],
                                    log, source)
        except AssertionError as error:
            raise AssertionError(f"program {program} of the race hung: {error}")
        passed = len(re.findall(r"^\[  PASSED  \]", text, re.MULTILINE))
        crash = crash_report(log)
        assert code == 0 and passed == RACE_ROUNDS, (
            f"program {program} of the race ({RACE_FILTER}, {RACE_ROUNDS} rounds beside {RACE_LOAD} "
            f"busy loops) ended with code {code} after {passed} passed rounds"
            f"{'; it crashed:' + chr(10) + crash if crash else ''}\n{gtest_failures(text)}")


# ---------------------------------------------------------------------------------------------
# pixels

# A tuning that changes the picture a lot: its own seed, the palette two steps on, longer
# trails, the kaleidoscope, and a turn held for 40 frames.
TUNING = "randomSEED 7 enter En enter En g G g G k K 30 d 40 D"
RENDERS = {
    "default": ["--size", "320x240", "--frames", "90"],
    "tuning": ["--size", "320x240", "--frames", "120", "--tuning", "tuning.txt"],
    "seed": ["--size", "256x200", "--frames", "60", "--seed", "12345"],
}


def render_linux(program, folder, name, args):
    (folder / "tuning.txt").write_text(TUNING + "\n")
    run([program, "--render", f"linux-{name}.png", *args], cwd=folder)
    return folder / f"linux-{name}.png"


@pytest.mark.parametrize("name", RENDERS)
def test_pixels_as_on_linux(name, wine_prefix, win64, program, artefacts):
    args = RENDERS[name]
    linux = render_linux(program, artefacts, name, args)
    code, log = run_logged(wine_prefix, [win64 / "glimmerset.exe", "--render", f"windows-{name}.png", *args],
                           artefacts / f"windows-{name}.log", artefacts)
    assert code == 0, f"glimmerset.exe --render {' '.join(args)} ended with code {code}:\n{log[-2000:]}"
    windows = artefacts / f"windows-{name}.png"
    assert windows.exists(), "glimmerset.exe wrote no picture"
    image = pictures.load(linux)
    differing = image.width * image.height - pictures.alike(linux, windows)
    colours = pictures.colours(linux)
    print(f"{name} ({' '.join(args)}): {differing} differing pixels, {colours} colours")
    assert differing == 0, f"{name}: the Windows and Linux pictures differ in {differing} pixels"
    # Two black pictures would agree too: the show must really be drawn.
    assert colours > 200, f"{name}: the rendered picture has only {colours} colours"


def test_tuning_changes_the_picture(program, artefacts):
    default = render_linux(program, artefacts, "default", RENDERS["default"])
    tuned = render_linux(program, artefacts, "tuning", RENDERS["tuning"])
    assert pictures.motion(default, tuned) > 0, "the tuning did not change the picture"


def test_names_outside_the_code_page(wine_prefix, win64, artefacts):
    # A name outside the local code page is written as typed, picture and recording alike,
    # also with a character beyond the basic plane (two UTF-16 units on Windows).
    wide = "Glimmer-øä-名前-😀"
    code, log = run_logged(wine_prefix, [win64 / "glimmerset.exe", "--render", f"{wide}.png", "--record",
                           f"{wide}.y4m", "--size", "64x48", "--frames", "5"], artefacts / "windows-wide.log",
                           artefacts)
    assert code == 0, f"glimmerset.exe --render {wide}.png ended with code {code}:\n{log[-2000:]}"
    written = sorted(p.name for p in artefacts.glob("Glimmer-*"))
    for suffix in (".png", ".y4m"):
        path = artefacts / f"{wide}{suffix}"
        assert path.exists() and path.stat().st_size > 0, \
            f"glimmerset.exe did not write {path.name} under that name (it wrote: {written})"


# ---------------------------------------------------------------------------------------------
# run

def test_full_screen_run(wine_prefix, wine_display, helpers, win64, artefacts):
    x = wine_display
    record = artefacts / "launcher.txt"
    launcher = wine_prefix.start("launcher stand-in", helpers["message_recorder"], winpath(record),
                                 "Vistamat Launcher", log=artefacts / "launcher.log", cwd=artefacts)
    launcher.wait_ready(lambda: "ready" in read_lines(record), 60, "its ready line")

    saver = wine_prefix.start("saver", win64 / "Glimmerset.scr", "/s", log=artefacts / "run.log", cwd=artefacts)
    window = find_window(x, saver, TITLE, 60)
    geometry = x.window_geometry(window)
    assert geometry == SCREEN, f"the saver's window is {geometry}, not the whole 1024x768 screen at 0,0"

    # Frames run: the screen fills with a many-coloured cloud.
    shot, (colours,) = wait_for_show(x, saver, artefacts / "run.png", [SCREEN])
    lit = lit_share(shot)
    print(f"screenshot: {colours} colours, lit share {lit:.3f}")
    assert colours > 1000, f"the screen shows only {colours} colours: the show is not running"
    assert lit > 0.02, f"only a share {lit:.3f} of the screen is lit"
    saver.check_running("by itself")
    # The viewer's keys steer this saver: its first seconds show the frame-rate meter in the
    # lower strip (and the start notice beside it, while it lasts).
    hints = pictures.label_text(shot)
    assert hints >= 200, f"no frame-rate meter or start notice in the lower strip ({hints} grey pixels)"

    # The resize message of the X hack's backend (0x815B, lParam = width | height << 16),
    # sent by another program: the show goes on at the screen's size, with no frame of
    # 65535x65535 to make and no error box.
    tool(wine_prefix, helpers, artefacts, "send", TITLE, "0x815B", "0", "0xFFFFFFFF")
    time.sleep(2)
    saver.check_running("after a resize message from another program")
    before = x.grab(artefacts / "resized.png")
    time.sleep(0.5)
    after = x.grab(artefacts / "resized-later.png")
    colours, lit, moved = pictures.colours(after), lit_share(after), pictures.motion(before, after)
    windows = visible_windows(x, saver)
    names = [x.xdotool("getwindowname", w, check=False) for w in windows]
    print(f"after a resize message: {colours} colours, lit share {lit:.3f}, {moved:.3f} changed in half a "
          f"second, windows {names}")
    assert colours > 1000 and lit > 0.02 and moved > 0, (
        f"after a resize message from another program the show no longer runs on the whole screen "
        f"({colours} colours, lit share {lit:.3f}, share changed in half a second {moved:.4f})")
    assert len(windows) == 1, f"after a resize message from another program the saver shows {len(windows)} windows: {names}"

    assert_ends(saver, press_escape(x, window), "Esc")
    copies = [line for line in read_lines(record) if line.startswith("copy")]
    assert copies == [LAUNCHER_MESSAGE], f"the launcher should have received exactly {LAUNCHER_MESSAGE!r}, got {copies}"


def read_lines(path):
    try:
        return path.read_text(errors="replace").replace("\r", "").splitlines()
    except FileNotFoundError:
        return []


# ---------------------------------------------------------------------------------------------
# monitors

PRIMARY = (0, 0, 1024, 768)
OTHER = (1024, 0, 800, 450)
# The primary's middle, clear of the buttons and the status line: its 16:9 centre.
MIDDLE = (0, 96, 1024, 576)


def fitted_distance(shot):
    """The other monitor against the primary's centre part of its shape, fitted to it."""
    fitted = pictures.crop(shot, MIDDLE).resize(OTHER[2:], Image.LANCZOS)
    return pictures.rmse(fitted, pictures.crop(shot, OTHER))


def mirror_distance(shot):
    middle = pictures.crop(shot, MIDDLE)
    return pictures.rmse(middle, ImageOps.mirror(middle))


class TestTwoMonitors:
    @pytest.fixture(scope="class")
    def two_monitors(self, wine_prefix, results):
        """A Xephyr of two Xinerama screens, 1024x768 at 0,0 and 800x450 at 1024,0, RandR off,
        in an Xvfb; the prefix's server moved onto it (Wine reads the monitors when its
        desktop starts), and back after."""
        parts, logs, home = Parts(), results / "test_wine" / "two-monitors", wine_prefix.display
        try:
            host = XServer(parts, logs / "xvfb.log", "1824x768")
            nested = XServer(parts, logs / "xephyr.log", "1824x768", nested_in=host, extra=(
                "+xinerama", "-extension", "RANDR", "-screen", "1024x768+0+0", "-origin", "1024,0",
                "-screen", "800x450+1024+0"))
            wine_prefix.restart(nested.display)
            yield nested
        finally:
            wine_prefix.restart(home)
            parts.stop_all()

    @pytest.mark.parametrize("ending", ["Esc", "close"])
    def test_two_monitors(self, ending, two_monitors, wine_prefix, helpers, win64, artefacts):
        x = two_monitors
        saver = wine_prefix.start("saver", win64 / "Glimmerset.scr", "/s", log=artefacts / "monitors.log",
                                  cwd=artefacts)
        window = find_window(x, saver, TITLE, 60)
        geometry = x.window_geometry(window)
        assert geometry == PRIMARY, f"the saver's window is {geometry}, not the primary monitor's 1024x768 at 0,0"

        # Both monitors fill with the many-coloured cloud.
        shot, (primary, other) = wait_for_show(x, saver, artefacts / "monitors.png", [PRIMARY, OTHER])
        lit_other = lit_share(pictures.crop(shot, OTHER))
        print(f"primary {primary} colours; other {other} colours, lit share {lit_other:.3f}")
        assert primary > 1000, f"the primary monitor shows only {primary} colours: the show is not running"
        assert other > 1000, f"the other monitor shows only {other} colours: it does not show the show"
        assert lit_other > 0.02, f"only a share {lit_other:.3f} of the other monitor is lit"
        # And it is the primary's picture: the centre part of the monitor's shape, fitted. One
        # screenshot may catch the two a frame apart, which stays near 0.01; a picture
        # flipped, stretched or off centre is near 0.16.
        distance = fitted_distance(shot)
        assert distance < 0.06, f"the other monitor does not show the primary's picture (RMSE {distance:.3f} against its fitted centre)"

        if ending == "Esc":
            # K: the kaleidoscope, a half-resolution frame folded into a mirror image. The
            # other monitor still shows what the show's window shows.
            x.xdotool("windowfocus", window, check=False)
            time.sleep(0.2)
            x.xdotool("key", "k")
            kaleidoscope = artefacts / "monitors-kaleidoscope.png"

            def mirrored():
                time.sleep(0.4)
                return mirror_distance(x.grab(kaleidoscope)) < 0.02
            wait_until(mirrored, 10, "K to turn the kaleidoscope on (the primary's middle its own mirror "
                       "image within RMSE 0.02)")
            distance = fitted_distance(kaleidoscope)
            assert distance < 0.06, f"in the kaleidoscope the other monitor does not show the primary's picture (RMSE {distance:.3f})"

        # The other monitor's window is the saver's, exactly over that monitor.
        covers = [w for w in visible_windows(x, saver) if w != window and x.window_geometry(w) == OTHER]
        assert covers, "no window of the saver covers the other monitor (800x450 at 1024,0)"
        saver.check_running("by itself")

        if ending == "Esc":
            since = press_escape(x, window)
        else:
            tool(wine_prefix, helpers, artefacts, "close", TITLE)
            since = time.monotonic()  # the close has been posted when the tool returns
        assert_ends(saver, since, ending)


# ---------------------------------------------------------------------------------------------
# preview

def test_preview(wine_prefix, wine_display, helpers, win64, source, artefacts):
    go = artefacts / "preview.go"
    host = wine_prefix.start("preview host", helpers["preview_host"], winpath(win64 / "Glimmerset.scr"),
                             winpath(go), log=artefacts / "preview.log", cwd=artefacts)
    host.wait_ready(lambda: "READY" in read_lines(host.log), 90, "its READY line")
    if os.environ.get("GLIMMERSET_TEST_PREVIEW_PICTURE") == "1":
        area = next(tuple(map(int, line.split()[1:])) for line in read_lines(host.log) if line.startswith("AREA"))
        expected = source / "assets" / "pictures" / "previewglimmerset.bmp"
        same_picture(wine_display, area, expected, artefacts / "preview.png", "the preview area")
    go.touch()
    code = host.wait(30)
    output = "\n".join(read_lines(host.log))
    assert code is not None, f"the preview host did not finish:\n{output}"
    fails = [line for line in read_lines(host.log) if line.startswith("FAIL")]
    assert not fails and code == 0, f"the preview host ended with code {code}; {fails}\n{output}"


def test_preview_of_handle_zero(wine_prefix, win64, artefacts):
    # A handle that reads as 0 ends the program at once.
    saver = wine_prefix.start("saver", win64 / "Glimmerset.scr", "/p", "0", log=artefacts / "preview0.log",
                              cwd=artefacts)
    assert_ends(saver, time.monotonic(), "'/p 0'", limit_ms=20000)


def same_picture(x, box, expected, shot, what, seconds=10):
    """Screenshots until `box` equals picture `expected` pixel for pixel, at most `seconds`."""
    def equal():
        area = pictures.crop(x.grab(shot), box)
        differing = box[2] * box[3] - pictures.alike(area, expected)
        return differing == 0 or f"{differing} differing pixels (lit share {lit_share(area):.3f})"
    wait_until(lambda: equal() is True, seconds, f"{what} {box} to show {expected.name} ({shot})")


# ---------------------------------------------------------------------------------------------
# settings

SETTINGS_SIZE = (232, 217)


def start_settings(wine_prefix, wine_display, helpers, win64, artefacts, log):
    """The settings window ("/c"): (part, its X window, its client area x, y, w, h)."""
    saver = wine_prefix.start("settings window", win64 / "Glimmerset.scr", "/c", log=artefacts / log,
                              cwd=artefacts)
    window = find_window(wine_display, saver, TITLE, 60)
    area = tuple(int(v) for v in tool(wine_prefix, helpers, artefacts, "client", TITLE).split())
    return saver, window, area


def assert_nothing_opened(wine_prefix, cause):
    time.sleep(1)  # a browser started on the way out would have written by now
    opened = read_lines(wine_prefix.opened)
    assert not opened, f"{cause} opened {opened}"
    browsers = wine_prefix.processes("winebrowser|open_recorder")
    assert not browsers, f"a browser was started by {cause}: {browsers}"


@pytest.fixture
def settings(wine_prefix, wine_display, helpers, win64, artefacts):
    """start(log) -> the settings window; nothing opened before it."""
    wine_prefix.opened.unlink(missing_ok=True)
    return lambda log: start_settings(wine_prefix, wine_display, helpers, win64, artefacts, log)


def test_settings_click_opens_the_site(settings, wine_prefix, wine_display, source, artefacts):
    x = wine_display
    saver, window, (left, top, width, height) = settings("settings1.log")
    assert (width, height) == SETTINGS_SIZE, f"at 96 DPI the settings window's client area is {width}x{height}, not the picture's 232x217"
    same_picture(x, (left, top, *SETTINGS_SIZE), source / "assets" / "pictures" / "parameterswindow.bmp",
                 artefacts / "settings.png", "the settings window")

    x.xdotool("mousemove", left + 116, top + 108)
    time.sleep(0.2)
    since = time.monotonic()
    x.xdotool("click", "1")
    assert_ends(saver, since, "the click")
    # The browser is started by the shell and may finish a moment after the saver.
    wait_until(lambda: read_lines(wine_prefix.opened), 10, "the browser stand-in to be asked to open something")
    opened = [line for line in read_lines(wine_prefix.opened) if line.startswith("open http")]
    assert len(opened) == 1, f"the click should have opened the web site once: {read_lines(wine_prefix.opened)}"
    wait_until(lambda: not wine_prefix.processes("open_recorder|winebrowser|Glimmerset"), 10,
               "no browser or saver process left behind")


@pytest.mark.parametrize("ending", ["close box", "Esc"])
def test_settings_end_without_opening(ending, settings, wine_prefix, wine_display, helpers, artefacts):
    saver, window, _ = settings("settings.log")
    time.sleep(0.5)  # let the worker reach its wait
    if ending == "Esc":
        since = press_escape(wine_display, window)
    else:
        tool(wine_prefix, helpers, artefacts, "close", TITLE)
        since = time.monotonic()  # the close has been posted when the tool returns
    assert_ends(saver, since, ending)
    assert_nothing_opened(wine_prefix, ending)


def test_settings_owned_by_the_caller(wine_prefix, helpers, win64, artefacts):
    # "/c:HWND", as the display settings start it: owned by that window, centred on it,
    # gone with it.
    host = wine_prefix.start("settings host", helpers["settings_host"], winpath(win64 / "Glimmerset.scr"),
                             TITLE, log=artefacts / "settings_host.log", cwd=artefacts)
    code = host.wait(90)
    output = "\n".join(read_lines(host.log))
    assert code is not None, f"the settings host did not finish within 90 s:\n{output}"
    fails = [line for line in read_lines(host.log) if line.startswith("FAIL")]
    assert not fails and code == 0, f"the settings host ended with code {code}; {fails}\n{output}"


@pytest.fixture
def dpi_144(wine_prefix):
    """The prefix's screen at 144 DPI (LogPixels, which Wine reads when a program starts),
    96 again after."""
    def set_dpi(value):
        wine_prefix.import_registry(f'[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"LogPixels"=dword:{value:08x}\n')
    set_dpi(144)
    yield
    set_dpi(96)


def test_settings_at_144_dpi(dpi_144, settings, wine_prefix, wine_display, helpers, source, artefacts):
    # At 144 DPI the caption is taller; the client area must still hold the whole picture.
    saver, window, (left, top, width, height) = settings("settings144.log")
    assert (width, height) == SETTINGS_SIZE, f"at 144 DPI the settings window's client area is {width}x{height}, not the picture's 232x217"
    same_picture(wine_display, (left, top, *SETTINGS_SIZE), source / "assets" / "pictures" / "parameterswindow.bmp",
                 artefacts / "settings144.png", "the settings window at 144 DPI")
    tool(wine_prefix, helpers, artefacts, "close", TITLE)
    assert_ends(saver, time.monotonic(), "its close box at 144 DPI")
    assert_nothing_opened(wine_prefix, "its close box at 144 DPI")


# ---------------------------------------------------------------------------------------------
# pe

# The system DLLs a Windows program may import; anything else (libstdc++, libgcc,
# libwinpthread, a zlib or an SDL) would have to ship beside the screen saver.
SYSTEM_DLLS = re.compile(r"^(kernel32|user32|gdi32|gdiplus|winmm|shell32|shlwapi|advapi32|ole32|oleaut32|"
                         r"comdlg32|comctl32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+|ntdll|shcore|dwmapi|"
                         r"uxtheme|version|imm32)\.dll$")


@pytest.mark.parametrize("build_name, kind, objdump", [
    ("build-win32", "PE32", "i686-w64-mingw32-objdump"),
    ("build-win64", "PE32+", "x86_64-w64-mingw32-objdump"),
])
def test_saver_imports_system_dlls_only(build_name, kind, objdump, source):
    scr = source / build_name / "Glimmerset.scr"
    assert scr.exists(), f"no {scr}"
    description = run(["file", "-b", scr]).stdout.decode().strip()
    assert description.startswith(f"{kind} executable (GUI)"), f"{scr} is not a {kind} GUI program: {description}"
    dump = run([objdump, "-p", scr]).stdout.decode(errors="replace")
    dlls = sorted({line.split()[2].lower() for line in dump.splitlines() if "DLL Name:" in line})
    assert dlls, f"{scr} imports no DLL at all"
    foreign = [dll for dll in dlls if not SYSTEM_DLLS.match(dll)]
    assert not foreign, f"{scr} imports DLLs that are not part of Windows: {foreign}"
