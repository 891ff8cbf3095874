"""Debian's sway, headless with the pixman renderer, as the unprivileged user
glimmerset-test (sway refuses root), for the Wayland saver's and the idle watcher's
tests. grim takes pictures of one output, wtype types, and a helper of ours
(wayland_test_pointer) is the mouse: a headless sway has no pointer device.

The user cannot be assumed to read the work tree: the programs are copied to a folder of
the run's own under /tmp, and every process of the user runs with the session's
environment alone (env -i), through setpriv, which execs in place: a part's id is the
program's own, so signals reach it and its exit code is the program's.
"""

import json
import os
import pwd
import shutil
import subprocess
import tempfile
from io import BytesIO
from pathlib import Path

from PIL import Image

from . import pictures
from .commanded import Commanded
from .parts import Parts
from .waiting import Seen, wait_until

USER = "glimmerset-test"
DESKTOP = "#3060a0"  # the desktop's colour: no saver pixel is ever exactly this
PROGRAMS = ("glimmerset", "wayland_test_pointer", "wayland_test_bare_compositor", "wayland_test_locker_compositor",
            "wayland_test_inhibitor", "wayland_test_notification")


class SwayUser:
    """The test user and the run's folder: the programs' copies, its home, sway's config."""

    def __init__(self, build):
        if os.getuid() != 0:
            raise AssertionError(f"run as root: sway and its clients run as the user {USER}, made here if missing")
        try:
            pwd.getpwnam(USER)
        except KeyError:
            subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", USER],
                           check=True)
        for tool in ("sway", "grim", "wtype", "swayidle", "swaylock", "swaymsg", "setpriv", "dbus-daemon", "dbus-send"):
            if shutil.which(tool) is None:
                raise AssertionError(f"{tool} is missing (tools/setup installs it)")
        entry = pwd.getpwnam(USER)
        self.uid, self.gid = entry.pw_uid, entry.pw_gid
        self.work = Path(tempfile.mkdtemp(prefix="glimmerset-wayland."))
        self.work.chmod(0o755)
        self.bin = self.work / "bin"
        self.bin.mkdir()
        for name in PROGRAMS:
            if not (build / name).exists():
                raise AssertionError(f"{build / name} is not built")
            shutil.copy(build / name, self.bin / name)
            (self.bin / name).chmod(0o755)
        self.bin.chmod(0o755)
        self.home = self.own_folder("home")
        self.config = self.work / "config"
        self.config.write_text(f"xwayland disable\noutput * bg {DESKTOP} solid_color\n")
        self.config.chmod(0o644)

    def own_folder(self, name, mode=0o755):
        """A folder of the run's, the user's own."""
        folder = Path(tempfile.mkdtemp(prefix=f"{name}.", dir=self.work))
        os.chown(folder, self.uid, self.gid)
        folder.chmod(mode)
        return folder

    def runtime(self):
        return self.own_folder("run", 0o700)

    def file(self, name, text):
        """A file the user may read."""
        path = self.work / name
        path.write_text(text)
        path.chmod(0o644)
        return path

    def argv(self, command, runtime, display=None, sock=None, **variables):
        """command as the user, with the session's environment: only names that exist (sway
        takes an empty SWAYSOCK for its own socket's path)."""
        env = ["PATH=/usr/bin:/bin", f"HOME={self.home}", f"XDG_RUNTIME_DIR={runtime}"]
        if display:
            env.append(f"WAYLAND_DISPLAY={display}")
        if sock:
            env.append(f"SWAYSOCK={sock}")
        env += [f"{k}={v}" for k, v in variables.items()]
        return ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--clear-groups", "--", "env", "-i",
                *env, *map(str, command)]

    def program(self, name):
        return self.bin / name

    def ours(self):
        """Every process running this run's program, whatever it calls itself; another
        run's, of the same user, are not ours."""
        found = []
        for entry in Path("/proc").iterdir():
            if entry.name.isdigit():
                try:
                    if os.readlink(entry / "exe") == str(self.bin / "glimmerset"):
                        found.append(int(entry.name))
                except OSError:
                    pass
        return found

    def remove(self):
        shutil.rmtree(self.work, ignore_errors=True)


class Sway:
    """One headless sway of the user's, with its pointer; stop() ends it and what it
    started, newest first."""

    def __init__(self, user, folder, outputs=2, runtime=None, **variables):
        self.user = user
        self.parts = Parts()
        self.runtime = runtime or user.runtime()
        self.display = self.sock = None
        env = dict(WLR_BACKENDS="headless", WLR_RENDERER="pixman", WLR_HEADLESS_OUTPUTS=outputs,
                   WLR_LIBINPUT_NO_DEVICES=1)
        env.update(variables)
        self.log = Path(folder) / "sway.log"
        self.part = self.parts.start("sway", user.argv(["sway", "-c", user.config], self.runtime, **env), self.log)
        self.part.wait_ready(self._answers, 10, "sway's socket and its answer to swaymsg")
        self.pointer = Commanded(self.parts, "the test pointer", self.argv([user.program("wayland_test_pointer")]),
                                 Path(folder) / "pointer.log")
        self.point("move 400 300")  # the pointer rests inside the first output
        wait_until(lambda: self.seat_capabilities() in (1, 3), 10, "the seat's pointer")

    def _answers(self):
        displays = sorted(p.name for p in self.runtime.glob("wayland-?"))
        socks = sorted(self.runtime.glob("sway-ipc.*.sock"))
        if not displays or not socks:
            return False
        self.display, self.sock = displays[0], str(socks[0])
        return self.run_msg("-t", "get_outputs").returncode == 0

    def argv(self, command, **variables):
        return self.user.argv(command, self.runtime, self.display, self.sock, **variables)

    def run_msg(self, *args, sock=None):
        return subprocess.run(self.user.argv(["swaymsg", *args], self.runtime, self.display, sock or self.sock),
                              capture_output=True, text=True, timeout=10)

    def msg(self, *args):
        done = self.run_msg(*args)
        if done.returncode != 0:
            raise AssertionError(f"swaymsg {' '.join(args)} failed: {done.stdout.strip()} {done.stderr.strip()}")
        return done.stdout

    def seat_capabilities(self):
        return json.loads(self.msg("-t", "get_seats"))[0]["capabilities"]

    def point(self, line):
        """Plays one line of the test pointer ("move DX DY", "click"); back when the
        compositor has handled it."""
        self.pointer.tell(line, 10)

    def type_key(self, key):
        """One key on a keyboard of its own. The seat has no keyboard until wtype makes one,
        and a client asks for a keyboard only once the seat announces it: wtype's -s waits
        before the key, as a person would."""
        subprocess.run(self.argv(["wtype", "-s", "500", "-k", key]), check=True, timeout=10)

    def shot(self, output, path=None):
        """A picture of one output (saved at path when given), or None when grim took none."""
        done = subprocess.run(self.argv(["grim", "-o", output, "-"]), capture_output=True, timeout=10)
        if done.returncode != 0 or not done.stdout:
            return None
        image = Image.open(BytesIO(done.stdout)).convert("RGB")
        if path is not None:
            image.save(path)
        return image

    def stop(self):
        self.pointer.close_input()
        self.parts.stop_all()


# --- what the tests look at, on one sway ----------------------------------------------------------
def lit(sway, output, path=None):
    """Thousands of colours, and not one desktop pixel: the output is covered by the show."""
    shot = sway.shot(output, path)
    if shot is None:
        return Seen(False, f"no picture of {output}")
    colours, desktop = pictures.colours(shot), pictures.pixels_of(shot, DESKTOP)
    return Seen(colours >= 1000 and desktop == 0,
                f"{output}: {colours} colours, {desktop} desktop pixels, {shot.width}x{shot.height}")


def black(sway, output, path=None):
    shot = sway.shot(output, path)
    if shot is None:
        return Seen(False, f"no picture of {output}")
    return Seen(pictures.is_black(shot), f"{output}: its brightest channel {pictures.brightest(shot)}")


def desktop_shown(sway, output, width=1280, height=720, path=None):
    """The whole output is the desktop's colour."""
    shot = sway.shot(output, path)
    if shot is None:
        return Seen(False, f"no picture of {output}")
    desktop = pictures.pixels_of(shot, DESKTOP)
    return Seen(desktop == width * height, f"{output}: {desktop} desktop pixels of {width * height}")


def expect_end(part, seconds, what, code=0):
    """part ends within seconds, with code."""
    ended = part.wait(seconds)
    assert ended is not None, f"{what}: {part.name} still runs after {seconds:g} s"
    log = part.log.read_text(errors="replace")
    assert ended == code, f"{what}: {part.name} ended with code {ended}, not {code}: {log[-1500:]}"
    return log
