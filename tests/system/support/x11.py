"""The X11 door's own helpers: a window manager's polite close (WM_DELETE_WINDOW), sent
with libX11 itself, as a window manager sends it, so no X tool need know the protocol."""

import ctypes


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
