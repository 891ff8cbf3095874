"""Fixtures of the Windows checks (the saver, its installers, the differential runs under
Wine): one fresh Wine prefix and one virtual X display for the whole session, the prefix's
server kept running, both stopped at the session's end; the Windows build folders; the
helper programs CMake builds into build-win64/test-helpers.

The prefix's web browser is open_recorder.exe, which only writes down what it was asked
to open (in `wine_prefix.opened`).
"""

import shutil
import tempfile
from pathlib import Path

import pytest

from support.parts import Parts
from support.wine import WINE, WinePrefix, winpath
from support.xserver import XServer

HELPERS = ("message_recorder", "open_recorder", "preview_host", "settings_host", "window_tool")


def build_folder(source, name, preset):
    folder = source / name
    if not (folder / "CMakeCache.txt").exists():
        pytest.fail(f"no {folder}: cmake --preset {preset} && cmake --build --preset {preset}")
    return folder


@pytest.fixture(scope="session")
def win64(source):
    return build_folder(source, "build-win64", "win64")


@pytest.fixture(scope="session")
def win32(source):
    return build_folder(source, "build-win32", "win32")


@pytest.fixture(scope="session")
def helpers(win64):
    """name -> the helper program's path."""
    found = {name: win64 / "test-helpers" / f"{name}.exe" for name in HELPERS}
    missing = [str(p) for p in found.values() if not p.exists()]
    if missing:
        pytest.fail(f"no helper programs {' '.join(missing)}: cmake --build --preset win64")
    return found


@pytest.fixture(scope="session")
def wine_display(wine_prefix, results):
    """The session's Xvfb, 1024x768, for every Wine program that shows a window: the
    prefix's server moved onto it the first time a check asks for it (a prefix that only
    renders, as the differential checks' does, never starts a desktop)."""
    parts = Parts()
    try:
        display = XServer(parts, results / "wine-session" / "xvfb.log")
        wine_prefix.restart(display.display)
        yield display
    finally:
        parts.stop_all()


def browser_registry(helpers, record):
    """http and https opened by open_recorder.exe, which appends "open ADDRESS" to `record`."""
    handler = f'"{winpath(helpers["open_recorder"])}" "{winpath(record)}" "%1"'
    handler = handler.replace("\\", "\\\\").replace('"', '\\"')
    return "".join(f'[HKEY_CLASSES_ROOT\\{scheme}\\shell\\open\\command]\n@="{handler}"\n\n'
                   for scheme in ("http", "https"))


@pytest.fixture(scope="session")
def wine_prefix(helpers, results):
    """The session's fresh prefix (ten seconds or so to make), its server running until the
    session ends; a folder of its own, removed then."""
    if not Path(WINE).exists():
        pytest.fail(f"no Wine loader at {WINE} (Debian package wine64)")
    logs = results / "wine-session"
    folder = Path(tempfile.mkdtemp(prefix="glimmerset-wine."))
    prefix = WinePrefix(folder, logs)
    prefix.opened = folder / "opened.txt"
    try:
        prefix.make(browser_registry(helpers, prefix.opened))
        yield prefix
    finally:
        prefix.stop()
        shutil.rmtree(folder, ignore_errors=True)
