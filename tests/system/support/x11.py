"""The X11 door's own helpers: a window manager's polite close (WM_DELETE_WINDOW), sent
with libX11 itself as a window manager sends it; a test client's window for the hack to draw
into; the live processes of one program (the daemon's hacks)."""

import ctypes
import re
import subprocess
from pathlib import Path


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("l", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def _xlib():
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x


CLIENT_MESSAGE = 33


def ask_to_close(display, window):
    """Sends window the WM_PROTOCOLS message WM_DELETE_WINDOW on display (":N")."""
    x = _xlib()
    connection = x.XOpenDisplay(display.encode())
    if not connection:
        raise AssertionError(f"cannot open the X display {display} to close window {window}")
    try:
        event = _Event()
        event.xclient.type = CLIENT_MESSAGE
        event.xclient.window = int(window)
        event.xclient.message_type = x.XInternAtom(connection, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.l[0] = x.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
        if not x.XSendEvent(connection, int(window), 0, 0, ctypes.byref(event)):
            raise AssertionError(f"could not send WM_DELETE_WINDOW to window {window}")
        x.XFlush(connection)
    finally:
        x.XCloseDisplay(connection)


class ClientWindow:
    """A window of the plain test client (helpers/x11/test_window.c) for the hack to draw
    into: its id, and the client's commands (destroy, quit)."""

    def __init__(self, parts, client, server, log, *size):
        self.part = parts.start("the test window", [client, *size], log, env=server.env(),
                                stdin=subprocess.PIPE)
        found = self.part.wait_ready(
            lambda: re.search(r"^(0x[0-9a-f]+)$", self.part.log.read_text(), re.M), 5,
            "the test window's id")
        self.id = found.group(1)

    def tell(self, command):
        self.part.process.stdin.write(f"{command}\n".encode())
        self.part.process.stdin.flush()

    def close(self):
        if self.part.running():
            self.tell("quit")
            self.part.wait(5)


def processes_of(program):
    """The pids of live (not zombie) processes whose first argument is exactly program."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            argv = (entry / "cmdline").read_bytes().split(b"\0")
            state = (entry / "stat").read_text().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if argv and argv[0] == str(program).encode() and state != "Z":
            found.append(int(entry.name))
    return found
