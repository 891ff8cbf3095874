"""One way to wait: for a condition, a bounded time, with a failure that says what for."""

import time


class WaitTimeout(AssertionError):
    """A wait that ran out; its text names what was awaited and what was last seen."""


def wait_until(condition, seconds, what, interval=0.1):
    """Calls condition() until it returns something true, and returns that.

    Fails after `seconds` with "waited N s for WHAT", plus the last value seen or the last
    exception raised (an exception counts as "not yet": a part still starting may refuse).
    """
    deadline = time.monotonic() + seconds
    last = None
    while True:
        try:
            value = condition()
            if value:
                return value
            last = f"last saw {value!r}"
        except AssertionError:
            raise  # a check inside the condition failed for good (a part ended, say)
        except Exception as error:  # noqa: BLE001 - a part that is starting may refuse
            last = f"last error: {error}"
        if time.monotonic() >= deadline:
            raise WaitTimeout(f"waited {seconds:g} s for {what}; {last}")
        time.sleep(interval)


class Seen:
    """A condition's answer that says what it saw: true or false as `ok`, and a failed
    wait's "last saw" gives the description, not a bare False."""

    def __init__(self, ok, description):
        self.ok = bool(ok)
        self.description = description

    def __bool__(self):
        return self.ok

    def __repr__(self):
        return self.description
