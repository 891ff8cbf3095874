"""An Xvfb on a display the server picks itself (-displayfd: no lock-file probing, so two
tests starting at once never race for a number), and the person at its keyboard and mouse
(xdotool), and its pictures (Pillow's X grab, no image tool)."""

import os
import subprocess

from PIL import ImageGrab

from .parts import PartFailed, tail


class XServer:
    """An Xvfb of one screen `size`; or, nested_in another XServer, a Xephyr in a window of
    that one, whose screens `extra` names (its "-screen WxH+X+Y" options), `size` being the
    whole of them."""

    def __init__(self, parts, log, size="1024x768", depth=24, extra=(), nested_in=None):
        read_end, write_end = os.pipe()
        if nested_in is None:
            name, env = "Xvfb", None
            argv = ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                    "-screen", "0", f"{size}x{depth}", *extra]
        else:
            name, env = "Xephyr", nested_in.env()
            argv = ["Xephyr", "-displayfd", str(write_end), "-nolisten", "tcp", *extra]
        try:
            self.part = parts.start(name, argv, log, env=env, pass_fds=(write_end,))
        finally:
            os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()  # written once the server takes clients
        if not number.isdigit():
            self.part.stop()
            raise PartFailed(f"{name} {size} did not start; its log {log} ends:\n{tail(log)}")
        self.display = f":{number}"
        self.width, self.height = (int(v) for v in size.split("x"))

    def env(self, base=None, **more):
        """The environment of a client of this server only (no Wayland display)."""
        env = dict(os.environ if base is None else base)
        env.pop("WAYLAND_DISPLAY", None)
        env["DISPLAY"] = self.display
        env.update({k: str(v) for k, v in more.items()})
        return env

    def xdotool(self, *args, check=True):
        """Runs xdotool against this server; its output, stripped."""
        done = subprocess.run(["xdotool", *map(str, args)], env=self.env(), capture_output=True,
                              text=True, timeout=20)
        if check and done.returncode != 0:
            raise AssertionError(f"xdotool {' '.join(map(str, args))} failed: {done.stderr.strip()}")
        return done.stdout.strip()

    def window_geometry(self, window):
        """(left, top, width, height) of a window, on the screen."""
        fields = dict(line.split("=", 1) for line in
                      self.xdotool("getwindowgeometry", "--shell", window).splitlines() if "=" in line)
        return tuple(int(fields[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def grab(self, path=None, box=None):
        """A picture of the screen, or of box (left, top, width, height) on it; saved as a
        PNG at path when given (kept for the failure report)."""
        image = ImageGrab.grab(xdisplay=self.display).convert("RGB")
        if box is not None:
            left, top, width, height = box
            image = image.crop((left, top, left + width, top + height))
        if path is not None:
            image.save(path)
        return image

    def grab_window(self, window, path=None):
        return self.grab(path, self.window_geometry(window))
