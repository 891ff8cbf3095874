"""Wine for the system tests and for tools/difftest: one fresh 64-bit prefix of our own with a
persistent server, the programs run and started in it, the processes that belong to it, and
its registry. Plain Python (no pytest), so that a tool can make a prefix the same way.

A prefix is only ever ours: every process is started with WINEPREFIX naming it, and
stop() ends that prefix's server alone (never the one the caller's WINEPREFIX names).
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

from .parts import Parts, tail
from .waiting import wait_until

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"

# The settings every test needs, on top of a fresh prefix:
# - Wine leaves its windows to no window manager. By default it hands top-level windows to
#   one, and with none on Xvfb each window that goes away first waits two seconds for a
#   window manager to withdraw it, which would count against the program's own exit.
# - A crash prints its backtrace and ends the process with a non-zero code, instead of
#   waiting for someone to close a crash dialog.
SETTINGS = r"""[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Debugger"=-
"""


def winpath(path):
    """A Unix path as Wine sees it, through drive Z:."""
    return "Z:" + str(path).replace("/", "\\")


def crash_report(log):
    """The crash report in a Wine program's log, or "" when it did not crash."""
    lines = Path(log).read_text(errors="replace").splitlines()
    report = []
    for i, line in enumerate(lines):
        if "Unhandled exception" in line:
            report += lines[max(0, i - 2):i + 4]
        if line.startswith("Backtrace:"):
            report += lines[i:i + 13]
    return "\n".join(report)


class WinePrefix:
    """A fresh prefix in `folder`/prefix (made by make()), its logs in `logs`."""

    def __init__(self, folder, logs, display=None):
        self.folder = Path(folder)
        self.path = self.folder / "prefix"
        self.logs = Path(logs)
        self.logs.mkdir(parents=True, exist_ok=True)
        self.display = display
        self.parts = Parts()

    def env(self, **more):
        """The environment of a program of this prefix: no Mono or Gecko (nothing here needs
        them, and their installers would stall the first start), no debug channels."""
        env = dict(os.environ)
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("DISPLAY", None)
        if self.display:
            env["DISPLAY"] = self.display
        env.update(WINEPREFIX=str(self.path), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        env.update({k: str(v) for k, v in more.items()})
        return env

    def make(self, extra_registry=""):
        """Makes the prefix, keeps its server running, and imports SETTINGS plus
        `extra_registry` (REGEDIT4 sections). Raises with the log's tail on failure."""
        log = self.logs / "wineboot.log"
        with open(log, "wb") as out:
            done = subprocess.run([WINE, "wineboot", "--init"], env=self.env(), stdout=out,
                                  stderr=subprocess.STDOUT, timeout=300)
        if done.returncode != 0:
            raise AssertionError(f"wineboot failed with code {done.returncode}; {log} ends:\n{tail(log)}")
        self._server("-w", timeout=300)
        self.start_server()
        self.import_registry(SETTINGS + "\n" + extra_registry)

    def start_server(self):
        """Keeps one server for the whole run: every later start is then quick. It runs on
        after this returns, so it gets none of our output (a pipe would wait for its end)."""
        with open(self.logs / "wineserver.log", "ab") as out:
            subprocess.run([WINESERVER, "-p"], env=self.env(), stdin=subprocess.DEVNULL,
                           stdout=out, stderr=subprocess.STDOUT, timeout=60, check=True)

    def restart(self, display):
        """Moves the server (and its desktop process, which reads the monitors when it
        starts) to X display `display`."""
        self._server("-k", timeout=30, check=False)
        self._server("-w", timeout=30, check=False)
        self.display = display
        self.start_server()

    def _server(self, flag, timeout, check=True):
        with open(self.logs / "wineserver.log", "ab") as out:
            done = subprocess.run([WINESERVER, flag], env=self.env(), stdin=subprocess.DEVNULL, stdout=out,
                                  stderr=subprocess.STDOUT, timeout=timeout)
        if check and done.returncode != 0:
            raise AssertionError(f"wineserver {flag} ended with code {done.returncode}")

    def import_registry(self, sections):
        """Imports REGEDIT4 `sections` (the text after the header) with regedit."""
        handle, name = tempfile.mkstemp(suffix=".reg", dir=self.folder)
        with os.fdopen(handle, "w", encoding="ascii") as reg:
            reg.write("REGEDIT4\n\n" + sections)
        code = self.run(["regedit", "/S", winpath(name)], self.logs / "regedit.log", timeout=120)
        os.unlink(name)
        if code != 0:
            raise AssertionError(f"regedit could not import:\n{sections}")

    def run(self, argv, log, cwd=None, timeout=300):
        """Runs Windows program argv[0] with its arguments to its end; its exit code, its
        output in `log`. Into a file, never a pipe: a Wine program may leave a process
        behind (the desktop, a service) that holds a pipe open long after its own end.
        Fails when it has not ended after `timeout` seconds."""
        with open(log, "wb") as out:
            try:
                return subprocess.run(self.command(*argv), env=self.env(), cwd=cwd, stdin=subprocess.DEVNULL,
                                      stdout=out, stderr=subprocess.STDOUT, timeout=timeout).returncode
            except subprocess.TimeoutExpired:
                raise AssertionError(f"{' '.join(map(str, argv))} did not end within {timeout} s; "
                                     f"{log} ends:\n{tail(log)}")

    def command(self, program, *args):
        """The argv that runs a Windows program (a path, or a name Wine knows) in this prefix."""
        return [WINE, str(program), *map(str, args)]

    def start(self, name, program, *args, log, cwd=None):
        """Starts a program in the background (a parts.Part, stopped by stop())."""
        return self.parts.start(name, self.command(program, *args), log, env=self.env(), cwd=cwd,
                                stdin=subprocess.DEVNULL)

    def owns(self, pid):
        """Whether process `pid` is a Wine process of this prefix."""
        try:
            environ = Path(f"/proc/{pid}/environ").read_bytes().split(b"\0")
        except OSError:
            return False
        return f"WINEPREFIX={self.path}".encode() in environ

    def processes(self, pattern):
        """(pid, command line) of this prefix's processes whose command line matches
        `pattern` (a regular expression, case-insensitive)."""
        found = []
        for entry in Path("/proc").iterdir():
            if not entry.name.isdigit() or not self.owns(entry.name):
                continue
            try:
                line = (entry / "cmdline").read_bytes().replace(b"\0", b" ").decode(errors="replace")
            except OSError:
                continue
            if re.search(pattern, line, re.IGNORECASE):
                found.append((int(entry.name), line.strip()))
        return found

    def stop(self):
        """Stops every program started here, then every process of the prefix and its
        server (wineserver -k with WINEPREFIX naming this prefix only), then whatever else
        carries this prefix in its environment."""
        self.parts.stop_all()
        if self.path.exists():
            self._server("-k", timeout=60, check=False)
            # What outlives the server is ours too (it carries this prefix in its
            # environment): the session bus Wine's first program autolaunches for the
            # display. It serves no one now, and takes seconds to heed a TERM.
            for pid, _ in self.processes("."):
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass
            wait_until(lambda: not self.processes("."), 10, f"the processes of the prefix {self.path} to end")

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)


def find_window(x_server, part, title, seconds):
    """A visible X window of started program `part` titled exactly `title`, waited for up
    to `seconds` while the program runs."""
    def window():
        found = x_server.xdotool("search", "--all", "--onlyvisible", "--pid", part.pid,
                                 "--name", f"^{re.escape(title)}$", check=False)
        return found.split()[0] if found else None
    return part.wait_ready(window, seconds, f"a visible window titled {title!r}")


def visible_windows(x_server, part):
    found = x_server.xdotool("search", "--all", "--onlyvisible", "--pid", part.pid, check=False)
    return found.split()


def end_within(part, limit_ms, since):
    """(exit code or None, ms from `since`, a time.monotonic()) once `part` ends, waiting
    until `limit_ms` after `since` at most."""
    remaining = limit_ms / 1000 - (time.monotonic() - since)
    code = part.wait(max(0.0, remaining))
    return code, (time.monotonic() - since) * 1000
