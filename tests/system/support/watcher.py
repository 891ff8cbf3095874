"""The idle watcher (glimmerset --idle) as a started part, and the savers it was seen to
start: its child, what it said, how it ended."""

import os
import re
import signal
import time

from .waiting import Seen


class Watcher:
    def __init__(self, parts, log, argv, env=None):
        self.part = parts.start("the idle watcher", argv, log, env=env)
        self.savers = []

    def saver(self):
        """The id of its saver (its child named glimmerset), or None."""
        children = self.part.children("glimmerset")
        return children[0] if children else None

    def log(self):
        return self.part.log.read_text(errors="replace")

    def said(self, text):
        """How many lines of its output hold text (a str) or match it (a compiled regex)."""
        lines = self.log().splitlines()
        if isinstance(text, re.Pattern):
            return sum(bool(text.search(line)) for line in lines)
        return sum(text in line for line in lines)

    def wait_said(self, text, seconds, what, times=None):
        """Until it has said text (exactly `times` times, when given)."""
        self.part.wait_ready(lambda: self.said(text) == times if times else self.said(text), seconds, what)

    def lit_by_it(self, look):
        """look() (the show lit) true and a saver of its: the saver's id, kept to check that
        it goes with the watcher."""
        seen = look()
        if not seen:
            return seen
        child = self.saver()
        if child is None:
            return Seen(False, f"{seen!r}, but the watcher has no saver child")
        self.savers.append(child)
        return child

    def wait_lit(self, look, seconds, what):
        return self.part.wait_ready(lambda: self.lit_by_it(look), seconds, what)

    def wait_no_saver(self, seconds, what):
        self.part.wait_ready(lambda: self.saver() is None, seconds, what)

    def hold_off(self, what, seconds=5):
        """No saver for `seconds`, looked at every second."""
        for _ in range(seconds):
            time.sleep(1)
            assert self.saver() is None, f"{what}: {self.log()}"

    def end(self, seconds, code, what, sig=signal.SIGTERM):
        """Ends it by sig (None: it ends by itself) within seconds, with code; no saver it
        was seen to start is left."""
        if sig is not None:
            self.part.signal(sig)
        ended = self.part.wait(seconds)
        assert ended is not None, f"{what}: the watcher still runs {seconds:g} s after it"
        assert ended == code, f"{what}: the watcher ended with code {ended}, not {code}: {self.log()}"
        for pid in self.savers:
            assert not alive(pid), f"{what}: the saver {pid} outlived its watcher"


def alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except ProcessLookupError:
        return False
