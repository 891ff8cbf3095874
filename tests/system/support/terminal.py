"""The program run with its standard error on a pseudo-terminal, as a user's shell runs it,
and the lines such a terminal shows after what it wrote there."""

import os
import pty
import select
import subprocess
import time


def run_in_terminal(argv, *, preexec_fn=None, on_output=None, cwd=None, timeout=120):
    """Runs argv with stderr on a pseudo-terminal (stdin and stdout on /dev/null); its exit
    code and the text it wrote there. on_output(process, so_far) is called with each new
    piece. `timeout` bounds a hang, never a speed."""
    master, slave = pty.openpty()
    process = subprocess.Popen([str(a) for a in argv], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=slave, preexec_fn=preexec_fn,
                               cwd=cwd)
    os.close(slave)
    written = b""
    deadline = time.monotonic() + timeout
    try:
        while time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 1)
            if not ready:
                if process.poll() is not None:
                    break
                continue
            try:
                piece = os.read(master, 65536)
            except OSError:  # the program closed its end
                break
            if not piece:
                break
            written += piece
            if on_output:
                on_output(process, written)
        code = process.wait(timeout=max(1.0, deadline - time.monotonic()))
    finally:
        os.close(master)
        if process.poll() is None:
            process.kill()
            process.wait()
    return code, written.decode("utf-8", "replace")


def screen(text):
    """The lines a terminal shows after `text`: a carriage return goes back to the line's
    start, ESC [ K clears to its end, and anything else written overwrites what was there."""
    lines, line, column = [], [], 0
    i = 0
    while i < len(text):
        if text.startswith("\033[K", i):
            del line[column:]
            i += 3
            continue
        c = text[i]
        i += 1
        if c == "\r":
            column = 0
        elif c == "\n":
            lines.append("".join(line).rstrip())
            line, column = [], 0
        else:
            if column < len(line):
                line[column] = c
            else:
                line.append(c)
            column += 1
    if line:
        lines.append("".join(line).rstrip())
    return lines
