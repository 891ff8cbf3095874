"""The real parts a test starts (servers, compositors, daemons, the program itself) as
background processes, each with its own log, always stopped.

A part that cannot start fails with its own last words (its log's tail), not with a later
check's confusion: PartFailed carries the tail.
"""

import os
import signal
import subprocess
import time
from pathlib import Path

from .waiting import WaitTimeout, wait_until


class PartFailed(AssertionError):
    pass


def tail(path, lines=15):
    """The last lines of a log, for a failure's text ("(empty)" for none)."""
    try:
        text = Path(path).read_text(errors="replace").rstrip("\n")
    except OSError:
        return "(no log)"
    return "\n".join(text.splitlines()[-lines:]) or "(empty)"


class Part:
    """One started process: its name (for messages), its log, its stop."""

    def __init__(self, name, argv, log, env=None, cwd=None, stdin=None, pass_fds=(),
                 new_session=True, user=None):
        self.name = name
        self.log = Path(log)
        self.log.parent.mkdir(parents=True, exist_ok=True)
        self._log_file = open(self.log, "ab")
        self.process = subprocess.Popen(
            [str(a) for a in argv], env=env, cwd=cwd, stdin=stdin,
            stdout=self._log_file, stderr=subprocess.STDOUT, pass_fds=pass_fds,
            start_new_session=new_session, user=user)
        self.pid = self.process.pid

    def running(self):
        return self.process.poll() is None

    def check_running(self, what=None):
        """Fails with the log's tail when the part has ended (for use inside waits)."""
        code = self.process.poll()
        if code is not None:
            raise PartFailed(f"{self.name} ended{' ' + what if what else ''} with code {code}; "
                             f"its log {self.log} ends:\n{tail(self.log)}")
        return True

    def wait_ready(self, condition, seconds, what):
        """Waits for condition() while the part runs; its log's tail on failure."""
        def ready():
            self.check_running(f"before {what}")
            return condition()
        try:
            return wait_until(ready, seconds, what)
        except WaitTimeout as error:
            raise PartFailed(f"{self.name}: {error}; its log {self.log} ends:\n{tail(self.log)}")

    def wait(self, seconds):
        """The exit code, within `seconds` (None when it still runs then)."""
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            return None

    def children(self, name=None):
        """The ids of the processes it started itself (named `name`, when given), as they
        run now: a watcher's saver, say."""
        return children_of(self.pid, name)

    def signal(self, number):
        if self.running():
            self.process.send_signal(number)

    def stop(self, grace=2.0):
        """TERM, `grace` seconds, then KILL; for a part started in a session of its own,
        the whole group, so that what it started ends with it."""
        if self.running():
            self._send(signal.SIGTERM)
            if self.wait(grace) is None:
                self._send(signal.SIGKILL)
                self.process.wait()
        elif self._group_alive():
            self._send(signal.SIGKILL)
        self._log_file.close()
        return self.process.returncode

    def _group_alive(self):
        try:
            os.killpg(self.pid, 0)
            return True
        except (ProcessLookupError, PermissionError):
            return False

    def _send(self, number):
        try:
            os.killpg(self.pid, number)
        except (ProcessLookupError, PermissionError):
            try:
                self.process.send_signal(number)
            except ProcessLookupError:
                pass


class Parts:
    """Every part a fixture or test started, stopped newest first."""

    def __init__(self):
        self._parts = []

    def start(self, name, argv, log, **options):
        part = Part(name, argv, log, **options)
        self._parts.append(part)
        return part

    def stop_all(self):
        while self._parts:
            self._parts.pop().stop()


def children_of(pid, name=None):
    """The ids of pid's child processes (whose command is `name`, when given); one ended
    and not yet waited for still counts, as pgrep counts it."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
        except OSError:
            continue  # ended meanwhile
        # "PID (COMMAND) STATE PPID ...": the command may hold spaces and parentheses.
        command = stat[stat.index("(") + 1:stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[1]) == pid and (name is None or command == name):
            found.append(int(entry.name))
    return sorted(found)


def elapsed_ms(since):
    return (time.monotonic() - since) * 1000.0
