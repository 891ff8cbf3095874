"""Fixtures of the saver's and the idle watcher's tests under GNOME's mutter and KDE's
KWin, nested in an Xvfb: one desktop at a time for the whole run (kept while the tests
ask for the same one), the kind a parametrised module-scoped fixture, so that a check
written once runs on both desktops."""

import pytest

from support.nested_desktops import NestedDesktops

# Marked, so that `-m gnome` or `-m kde` runs one desktop's tests alone.
DESKTOPS = [pytest.param("gnome", marks=pytest.mark.gnome, id="gnome"),
            pytest.param("kde", marks=pytest.mark.kde, id="kde")]


@pytest.fixture(scope="session")
def nested_desktops(results):
    desktops = NestedDesktops(results / "desktops")
    yield desktops
    desktops.stop()


@pytest.fixture(scope="module", params=DESKTOPS)
def desktop_kind(request):
    """The desktop of the tests that run on both: module-scoped, so that pytest runs one
    desktop's tests together, on one compositor started once."""
    return request.param

