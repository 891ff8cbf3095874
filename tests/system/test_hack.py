"""Glimmerset as an XScreenSaver hack, its recording and its installation, on virtual X
displays (Xvfb):
  - --window-id into a test client's window: the cloud shows, follows a resize across the
    new area, and SIGTERM ends it promptly with code 0; /p ID does the same;
  - XSCREENSAVER_WINDOW wins over --root; the window destroyed under it ends it cleanly;
  - --root, a 32-bit (ARGB) window, and a server without MIT-SHM (the XPutImage path); the
    root's lower strip shows no key hint and no frame-rate meter (no key steers a hack); an
    end signal at any moment of a tuning that starts again and again ends it for good;
  - the real daemon (Debian's xscreensaver) blanks the screen with the hack, with no hint in
    the lower strip either, started through a link as the package installs it, and leaves
    no hack behind when it exits: with a ~/.xscreensaver listing only Glimmerset, with the
    system's list and Glimmerset put first (the README's recipes), and on two monitors (a
    Xephyr on an Xvfb), where it runs a hack process of its own on each;
  - bad input: one line on stderr and exit code 2;
  - a recording of 10 frames: header, frame count and size, last frame = the PNG;
  - cmake --install lays out the files, the hack is a link to the one program and runs as
    the hack through it, and xmllint accepts the settings file.
An end is prompt: within 500 ms of the signal (the promise is 200 ms; the rest allows for a
machine busy compiling beside the test).
"""

import os
import shutil
import signal
import subprocess
import time

import pytest

from support import pictures
from support import program as prog
from support.parts import Parts, PartFailed, tail
from support.files import kept
from support.waiting import wait_until
from support.x11 import ClientWindow, processes_of
from support.xserver import XServer

pytestmark = pytest.mark.x11

PROMPT_MS = 500


@pytest.fixture(scope="module")
def client(build):
    path = build / "xhack_test_window"
    if not path.exists():
        pytest.fail(f"no test window client at {path} (cmake --build --preset release)")
    return path


@pytest.fixture(scope="module")
def screen(results):
    """One plain 1024x768 Xvfb for the module's tests that leave nothing on it."""
    started = Parts()
    server = XServer(started, results / "test_hack" / "screen-xvfb.log", "1024x768")
    yield server
    started.stop_all()


def window_of(parts, client, server, artefacts, *size):
    return ClientWindow(parts, client, server, artefacts / "test-window.log", *size)


def start_hack(parts, server, artefacts, argv, **env):
    return parts.start("the hack", argv, artefacts / "hack.log", env=server.env(**env),
                       stdin=subprocess.DEVNULL)


def wait_lit(part, server, path, least, window=None, box=None):
    """The picture of window (the whole screen, or box of it, when None) once it has more
    than `least` colours; saved at path."""
    def lit():
        part.check_running("before its picture was lit")
        picture = server.grab_window(window, path) if window else server.grab(path)
        shown = pictures.crop(picture, box) if box else picture
        return picture if pictures.colours(shown) > least else None
    return part.wait_ready(lit, 10, f"more than {least} colours in {path.name}")


def expect_clean_end(part, number, what):
    """Ends the part with signal `number` (None: it ends by itself) and checks it ends within
    PROMPT_MS, with code 0 and nothing said."""
    start = time.monotonic()
    if number is not None:
        part.signal(number)
    code = part.wait(3)
    took = (time.monotonic() - start) * 1000
    if code is None:
        raise PartFailed(f"{what}: still running 3 s later; its log ends:\n{tail(part.log)}")
    assert code == 0, f"{what}: exit code {code}; its log ends:\n{tail(part.log)}"
    assert took <= PROMPT_MS, f"{what}: took {took:.0f} ms to end, more than {PROMPT_MS}"
    assert part.log.read_text() == "", f"{what}: said {part.log.read_text()!r}"


def test_window_id_follows_a_resize_and_sigterm_ends_it(program, client, screen, parts, artefacts):
    window = window_of(parts, client, screen, artefacts, 320, 240)
    hack = start_hack(parts, screen, artefacts, [program, "--window-id", window.id])
    wait_lit(hack, screen, artefacts / "small.png", 100, window.id)
    screen.xdotool("windowsize", window.id, 640, 400)
    quarters = [(0, 0, 320, 200), (320, 0, 320, 200), (0, 200, 320, 200), (320, 200, 320, 200)]

    def across():
        hack.check_running("at the resize")
        picture = screen.grab_window(window.id, artefacts / "large.png")
        assert picture.size == (640, 400), f"the window is {picture.size} after the resize"
        return all(pictures.colours(pictures.crop(picture, q)) > 30 for q in quarters)
    hack.wait_ready(across, 5, "every quarter of the resized window lit (more than 30 colours)")
    expect_clean_end(hack, signal.SIGTERM, "--window-id, resized, SIGTERM")


@pytest.mark.parametrize("args, size, number, what", [
    (["/p"], (152, 112), signal.SIGTERM, "/p, SIGTERM"),
    (["-window-id"], (200, 150, 32), signal.SIGHUP, "a 32-bit visual, SIGHUP"),
], ids=["preview", "argb"])
def test_a_window_given_is_lit_and_a_signal_ends_it(program, client, screen, parts, artefacts,
                                                    args, size, number, what):
    window = window_of(parts, client, screen, artefacts, *size)
    hack = start_hack(parts, screen, artefacts, [program, *args, window.id])
    wait_lit(hack, screen, artefacts / "window.png", 100, window.id)
    expect_clean_end(hack, number, what)


def test_xscreensaver_window_wins_and_its_destruction_ends_the_hack(program, client, screen, parts,
                                                                     artefacts):
    window = window_of(parts, client, screen, artefacts, 300, 200)
    hack = start_hack(parts, screen, artefacts, [program, "--root"], XSCREENSAVER_WINDOW=window.id)
    wait_lit(hack, screen, artefacts / "env.png", 100, window.id)
    window.tell("destroy")
    expect_clean_end(hack, None, "XSCREENSAVER_WINDOW, window destroyed")


def assert_no_label_text(picture, what):
    text = pictures.label_text(picture)
    assert text < 100, f"{what}: the lower strip shows label text ({text} pixels): a key hint or the meter"


def test_the_root_is_lit_without_hints_and_sigint_ends_it(program, screen, parts, artefacts):
    hack = start_hack(parts, screen, artefacts, [program, "-root", "--palette", "3",
                                                 "--quality", "high", "--fps-target", "30"])
    # A hack takes no key: two seconds in, the lower strip shows no key hint and no meter.
    time.sleep(2)
    picture = wait_lit(hack, screen, artefacts / "root.png", 1000)
    assert_no_label_text(picture, "--root")
    expect_clean_end(hack, signal.SIGINT, "--root, SIGINT")


@pytest.mark.parametrize("after", [0.3, 0.45, 0.6, 0.75, 0.9, 1.05, 1.2, 1.35])
def test_an_end_signal_at_any_moment_of_a_repeating_tuning_ends_it(program, screen, parts,
                                                                    artefacts, after):
    """A tuning that starts the program again every few frames: an end signal in the run or
    between a run and the next ends it for good."""
    (artefacts / "repeat.txt").write_text("randomSEED 7 2 REPEAT")
    hack = start_hack(parts, screen, artefacts, [program, "--root", "--tuning", artefacts / "repeat.txt"])
    time.sleep(after)  # the moment of the signal is what is tried
    expect_clean_end(hack, signal.SIGTERM, f"REPEAT, SIGTERM after {after} s")


def test_a_server_without_mit_shm_is_drawn_by_xputimage(program, x_server, parts, artefacts):
    server = x_server("640x480", extra=("-extension", "MIT-SHM"))
    hack = start_hack(parts, server, artefacts, [program, "--root"])
    wait_lit(hack, server, artefacts / "plain.png", 1000)
    expect_clean_end(hack, signal.SIGTERM, "without MIT-SHM, SIGTERM")


# --- the daemon ----------------------------------------------------------------------------

NOBODY = 65534
# Quick and quiet, for the test only; a user's file has none of this.
TEST_RESOURCES = "timeout:\t0:30:00\nlock:\t\tFalse\nsplash:\t\tFalse\nfade:\t\tFalse\nunfade:\t\tFalse\n"


def only_glimmerset(hack):
    return (f'mode:\t\tone\nselected:\t0\nprograms:\t\\\n  "Glimmerset"  {hack} --root  \\n\\\n\n'
            + TEST_RESOURCES)


def glimmerset_first(hack):
    system = open("/etc/X11/app-defaults/XScreenSaver").read().splitlines()
    start = next(i for i, line in enumerate(system) if line.startswith("*programs:"))
    listed = []
    for line in system[start + 1:]:
        if line == "":
            break
        listed.append(line)
    text = (f'mode:\t\tone\nselected:\t0\nprograms:\t\\\n  "Glimmerset"  {hack} --root  \\n\\\n'
            + "\n".join(listed) + "\n\n" + TEST_RESOURCES)
    assert "maze --root" in text, "the system's list of savers was not copied"
    return text


@pytest.fixture
def hack_link(program, artefacts):
    """The program as the package installs the hack: a relative link to a copy of it, in a
    folder the daemon's user (nobody: it refuses to run hacks as root) can read; and the
    home of that user."""
    artefacts.chmod(0o755)
    root = artefacts / "hack"
    (root / "bin").mkdir(parents=True)
    (root / "libexec" / "xscreensaver").mkdir(parents=True)
    shutil.copy2(program, root / "bin" / "glimmerset")
    link = root / "libexec" / "xscreensaver" / "glimmerset"
    link.symlink_to("../../bin/glimmerset")
    for path in [root, *root.rglob("*")]:
        if not path.is_symlink():
            path.chmod(path.stat().st_mode | (0o555 if path.is_dir() else 0o444))
    home = artefacts / "home"
    home.mkdir()
    return link, home


def as_nobody(home, server, *argv):
    return ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
            "env", f"HOME={home}", f"DISPLAY={server.display}", *argv]


def check_daemon(parts, server, artefacts, link, home, resources, monitors=()):
    """Starts the daemon with resources as ~/.xscreensaver, blanks the screen, checks the
    cloud shows (on every monitor, each its own hack) and no hack is left when it exits."""
    (home / ".xscreensaver").write_text(resources)
    for path in (home, home / ".xscreensaver"):
        os.chown(path, NOBODY, NOBODY)
    daemon = parts.start("xscreensaver", as_nobody(home, server, "xscreensaver", "-no-splash"),
                         artefacts / "daemon.log", stdin=subprocess.DEVNULL)

    def command(*args):
        return subprocess.run(as_nobody(home, server, "xscreensaver-command", *args),
                              capture_output=True, timeout=20).returncode == 0
    # A busy machine can take several seconds to bring the daemon up, and a daemon that has
    # just answered may still refuse an activation while it settles.
    daemon.wait_ready(lambda: command("-version"), 20, "the daemon's answer")
    daemon.wait_ready(lambda: command("-activate"), 5, "xscreensaver-command -activate")
    wanted = max(1, len(monitors))
    daemon.wait_ready(lambda: len(processes_of(link)) >= wanted, 5, f"{wanted} Glimmerset hacks")
    time.sleep(2)  # the lower strip is judged two seconds in, when a hint would still stand
    blanked = server.grab(artefacts / "blanked.png")
    assert pictures.colours(blanked) > 1000, "the daemon's screen is not lit by the cloud"
    assert_no_label_text(blanked, "the daemon's hack")
    if monitors:
        hacks = processes_of(link)
        assert len(hacks) == len(monitors), f"{len(hacks)} hack processes for {len(monitors)} monitors"
        for box in monitors:
            assert pictures.colours(pictures.crop(blanked, box)) > 1000, f"the monitor at {box} is not lit"
    assert command("-exit"), "xscreensaver-command -exit failed"
    wait_until(lambda: not processes_of(link), 3, "no hack process left after the daemon exited")
    daemon.wait(10)


@pytest.mark.parametrize("resources", [only_glimmerset, glimmerset_first],
                         ids=["only-glimmerset", "first-in-the-system-list"])
def test_the_daemon_blanks_with_the_hack(x_server, parts, artefacts, hack_link, resources):
    link, home = hack_link
    server = x_server("1024x768", extra=("-ac",))
    check_daemon(parts, server, artefacts, link, home, resources(link))


def test_the_daemon_runs_a_hack_on_each_of_two_monitors(x_server, parts, artefacts, hack_link):
    """Two monitors side by side (Xinerama, in a Xephyr on an Xvfb): the daemon runs a hack
    per monitor, each its own process, as it always has; every monitor shows the cloud."""
    link, home = hack_link
    host = x_server("1824x768")
    monitors = x_server("1824x768", nested_in=host, extra=(
        "-ac", "+xinerama", "-extension", "RANDR", "-screen", "1024x768+0+0", "-origin", "1024,0",
        "-screen", "800x450+1024+0"))
    check_daemon(parts, monitors, artefacts, link, home, only_glimmerset(link),
                 monitors=[(0, 0, 1024, 768), (1024, 0, 800, 450)])


# --- bad input -----------------------------------------------------------------------------

def expect_refusal(argv, env=None):
    outcome = prog.run(argv, code=2, env=env)
    assert len(outcome.lines()) == 1, f"not one line on stderr: {outcome.describe()}"


def test_not_a_window_is_refused(program, screen):
    expect_refusal([program, "--window-id", "0x1fffff0"], screen.env())


def test_a_16_bit_visual_is_refused(program, x_server):
    expect_refusal([program, "--root"], x_server("1024x768", depth=16).env())


def test_a_frame_rate_out_of_range_is_refused(program, screen):
    expect_refusal([program, "--root", "--fps-target", "99"], screen.env())


@pytest.mark.cli
def test_an_unwritable_recording_is_refused_before_rendering(program):
    start = time.monotonic()
    expect_refusal([program, "--record", "/nonexistent/show.y4m", "--size", "320x240",
                    "--frames", "100000"])
    took = time.monotonic() - start
    assert took < 2, f"the unwritable recording was found out only after rendering ({took:.1f} s)"


# --- a recording ---------------------------------------------------------------------------

@pytest.mark.cli
def test_a_recordings_last_frame_is_the_picture(program, artefacts):
    run = ["--size", "320x240", "--frames", "10", "--seed", "5"]
    prog.run([program, "--render", artefacts / "last.png", "--record", artefacts / "show.y4m", *run])
    piped = prog.run([program, "--record", "-", *run]).stdout
    data = (artefacts / "show.y4m").read_bytes()
    assert piped == data, "the recording on standard output differs from the file"
    header, _, body = data.partition(b"\n")
    fields = header.split()
    assert fields[0] == b"YUV4MPEG2", header
    assert all(f in fields for f in (b"W320", b"H240", b"F25:1", b"C420jpeg")), header
    w, h = 320, 240
    frame = 6 + w * h + 2 * (w // 2) * (h // 2)
    assert len(body) == 10 * frame, f"{len(body)} bytes is not 10 frames of {frame}"
    frames = [body[i * frame:(i + 1) * frame] for i in range(10)]
    assert all(f.startswith(b"FRAME\n") for f in frames)
    last = frames[-1][6:]
    rgb = pictures.load(artefacts / "last.png").tobytes()
    assert len(rgb) == w * h * 3
    # BT.601 limited range, the conversion the recording documents; rounding allows 1.
    worst = max(abs(last[i] - (16 + (65.481 * rgb[3 * i] + 128.553 * rgb[3 * i + 1]
                                      + 24.966 * rgb[3 * i + 2]) / 255)) for i in range(w * h))
    assert worst <= 1.0, f"luma differs by {worst}"
    cb, cr = last[w * h:w * h + w * h // 4], last[w * h + w * h // 4:]
    for cy in range(h // 2):
        for cx in range(w // 2):
            px = [(2 * cy + dy) * w + 2 * cx + dx for dy in (0, 1) for dx in (0, 1)]
            r, g, b = (sum(rgb[3 * p + c] for p in px) / 4 for c in range(3))
            u = 128 + (-37.797 * r - 74.203 * g + 112 * b) / 255
            v = 128 + (112 * r - 93.786 * g - 18.214 * b) / 255
            k = cy * (w // 2) + cx
            assert abs(cb[k] - u) <= 1.0 and abs(cr[k] - v) <= 1.0, (cx, cy, cb[k], u, cr[k], v)
    assert len(set(last)) > 20, "the last frame is blank"


# --- the installation ----------------------------------------------------------------------

INSTALLED = ["share/xscreensaver/config/glimmerset.xml", "share/man/man6/glimmerset.6.gz",
             "share/applications/glimmerset.desktop", "share/icons/hicolor/48x48/apps/glimmerset.png",
             "share/metainfo/org.glimmerset.Glimmerset.metainfo.xml", "share/doc/glimmerset/copyright",
             "share/doc/glimmerset/changelog.Debian.gz"]


@pytest.mark.package
def test_the_installation_and_the_hack_through_its_link(build, client, screen, parts, artefacts):
    prefix = artefacts / "prefix"
    with kept(build / "install_manifest.txt"):
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL, timeout=120)
    program = prefix / "bin" / "glimmerset"
    assert program.is_file() and not program.is_symlink() and os.access(program, os.X_OK), \
        "bin/glimmerset is not an installed program"
    linked = prefix / "libexec" / "xscreensaver" / "glimmerset"
    assert linked.is_symlink(), "the hack is not a link"
    assert os.readlink(linked) == "../../bin/glimmerset", f"the hack links to {os.readlink(linked)}"
    assert linked.resolve() == program.resolve(), "the hack's link does not reach the program"
    missing = [f for f in INSTALLED if not (prefix / f).is_file() or (prefix / f).stat().st_size == 0]
    assert not missing, f"not installed: {missing}"
    subprocess.run(["xmllint", "--noout", prefix / INSTALLED[0]], check=True, timeout=30)
    entry = (prefix / "share/applications/glimmerset.desktop").read_text().splitlines()
    assert "Exec=glimmerset --window" in entry, "the desktop entry does not start the windowed show"
    prog.run([linked, "--version"])
    # Through the link it is the hack: it draws into the daemon's window and ends cleanly.
    window = window_of(parts, client, screen, artefacts, 240, 180)
    hack = start_hack(parts, screen, artefacts, [linked, "--root"], XSCREENSAVER_WINDOW=window.id)
    wait_lit(hack, screen, artefacts / "linked.png", 100, window.id)
    expect_clean_end(hack, signal.SIGTERM, "the hack through its link, SIGTERM")
