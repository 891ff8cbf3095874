"""The tests' own helper programs that play lines from their standard input (a pointer, a
lock screen, an inhibitor, a session manager, an idle monitor): each says "ready" once it
can be told something, and "done" after each line it has played."""

import re
import subprocess

from .parts import PartFailed


class Commanded:
    """A helper started as a part, its standard input a pipe of ours; its output (where
    "ready" and "done" come) is the part's log."""

    def __init__(self, parts, name, argv, log, env=None, ready_within=10):
        self.name = name
        self.part = parts.start(name, argv, log, env=env, stdin=subprocess.PIPE)
        self.part.wait_ready(lambda: self.said("ready"), ready_within, f"{name}'s 'ready'")

    def said(self, word):
        """How many lines of its output hold word (a str), or match it (a compiled regex,
        searched)."""
        try:
            text = self.part.log.read_text(errors="replace")
        except OSError:
            return 0
        if isinstance(word, re.Pattern):
            return sum(bool(word.search(line)) for line in text.splitlines())
        return sum(word in line for line in text.splitlines())

    def tell(self, line, seconds=5):
        """Plays one line; back when the helper has answered it."""
        before = self.said("done")
        try:
            self.part.process.stdin.write(f"{line}\n".encode())
            self.part.process.stdin.flush()
        except BrokenPipeError:
            raise PartFailed(f"{self.name} took no more input; its log is {self.part.log}")
        self.part.wait_ready(lambda: self.said("done") > before, seconds, f"{self.name}'s answer to '{line}'")

    def close_input(self):
        """Its input ends: the helper lets go of what it holds and ends."""
        if self.part.process.stdin and not self.part.process.stdin.closed:
            self.part.process.stdin.close()
