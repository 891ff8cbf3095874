"""Fixtures of the Wayland saver's and the idle watcher's tests under a headless sway run
as the user glimmerset-test: the user and the run's folder once per run, a sway of two
1280x720 outputs per module (its outputs' modes and scales put back by the test that
changed them), and a fresh one for a test that ends its compositor."""

import pytest

from support.sway import Sway, SwayUser


@pytest.fixture(scope="session")
def sway_user(build):
    user = SwayUser(build)
    yield user
    user.remove()


@pytest.fixture(scope="module")
def sway(sway_user, results, request):
    folder = results / request.node.name.removesuffix(".py") / "sway"
    folder.mkdir(parents=True, exist_ok=True)
    compositor = Sway(sway_user, folder)
    yield compositor
    compositor.stop()


@pytest.fixture
def fresh_sway(sway_user, artefacts):
    """A sway of the test's own, for a test that ends it or changes it for good."""
    compositor = Sway(sway_user, artefacts)
    yield compositor
    compositor.stop()
