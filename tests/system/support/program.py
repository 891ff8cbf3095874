"""One way to run a program to its end and check its exit code and its one-line message."""

import re
import subprocess


class Outcome:
    def __init__(self, argv, completed):
        self.argv = argv
        self.code = completed.returncode
        self.stdout = completed.stdout
        self.stderr = completed.stderr

    def lines(self, stream="stderr"):
        return getattr(self, stream).decode(errors="replace").splitlines()

    def describe(self):
        return (f"`{' '.join(map(str, self.argv))}` ended with code {self.code}; "
                f"stderr:\n{self.stderr.decode(errors='replace')[-2000:] or '(empty)'}")


def run(argv, *, code=0, message=None, stderr_empty=False, env=None, cwd=None,
        input=None, timeout=120, user=None):
    """Runs argv to its end (bounded by `timeout` seconds) and checks it.

    code:     the exit code it must end with (None: any);
    message:  a line its stderr must hold: a str for the whole line, or a compiled regex
              searched in each line;
    stderr_empty: nothing at all on stderr.
    Returns the Outcome (code, stdout, stderr as bytes).
    """
    argv = [str(a) for a in argv]
    try:
        completed = subprocess.run(argv, env=env, cwd=cwd, input=input, capture_output=True,
                                   timeout=timeout, user=user)
    except subprocess.TimeoutExpired as error:
        raise AssertionError(f"`{' '.join(argv)}` did not end within {timeout} s; stderr so far:\n"
                             f"{(error.stderr or b'').decode(errors='replace')[-2000:]}")
    outcome = Outcome(argv, completed)
    if code is not None and outcome.code != code:
        raise AssertionError(f"expected exit code {code}: {outcome.describe()}")
    if message is not None and not has_line(outcome.lines(), message):
        raise AssertionError(f"expected the message {pattern_text(message)!r}: {outcome.describe()}")
    if stderr_empty and outcome.stderr:
        raise AssertionError(f"expected nothing on stderr: {outcome.describe()}")
    return outcome


def has_line(lines, message):
    if isinstance(message, re.Pattern):
        return any(message.search(line) for line in lines)
    return message in lines


def pattern_text(message):
    return message.pattern if isinstance(message, re.Pattern) else message
