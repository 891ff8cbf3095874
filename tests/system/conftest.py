"""Fixtures every system test may use: the build folder, a folder of the test's own for its
logs and pictures (named in the report when the test fails), started parts that are always
stopped, and X servers."""

import re
import shutil
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).parent))

from support.parts import Parts  # noqa: E402
from support.xserver import XServer  # noqa: E402

SOURCE = Path(__file__).resolve().parents[2]


def pytest_addoption(parser):
    parser.addoption("--build", default="build",
                     help="the build folder whose programs are tested (default: build)")
    parser.addoption("--package-build", default="build-deb",
                     help="the folder configured with the package preset, whose Debian package "
                          "is tested (default: build-deb)")


@pytest.fixture(scope="session")
def source():
    return SOURCE


@pytest.fixture(scope="session")
def build_folder(request):
    """The --build folder, whether or not a program is built there yet (tools/run's test
    makes it)."""
    folder = Path(request.config.getoption("--build"))
    return folder if folder.is_absolute() else SOURCE / folder


@pytest.fixture(scope="session")
def build(build_folder):
    folder = build_folder
    if not (folder / "glimmerset").exists():
        pytest.fail(f"no program at {folder / 'glimmerset'}: build it first "
                    f"(cmake --preset release && cmake --build --preset release)")
    return folder


@pytest.fixture(scope="session")
def program(build):
    return build / "glimmerset"


@pytest.fixture(scope="session")
def results(build_folder):
    """Where every test's logs and pictures go: <build>/system-tests/."""
    folder = build_folder / "system-tests"
    folder.mkdir(parents=True, exist_ok=True)
    return folder


@pytest.fixture
def artefacts(request, results):
    """The test's own folder for logs and pictures, emptied at its start and kept after it."""
    name = re.sub(r"[^A-Za-z0-9_.-]+", "_", request.node.nodeid.split("::", 1)[-1])
    folder = results / Path(request.node.fspath).stem / name
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    request.node.artefacts = folder
    return folder


@pytest.fixture
def parts():
    """Starts background parts for one test; stops every one of them after it."""
    started = Parts()
    yield started
    started.stop_all()


@pytest.fixture
def x_server(parts, artefacts):
    """start(size="1024x768", depth=24, extra=(), nested_in=None) -> an XServer (an Xvfb, or
    a Xephyr shown in the server nested_in), stopped after the test."""
    count = [0]

    def start(size="1024x768", depth=24, extra=(), nested_in=None):
        count[0] += 1
        return XServer(parts, artefacts / f"{'xephyr' if nested_in else 'xvfb'}-{count[0]}.log", size, depth, extra, nested_in)
    return start


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    """A failing test names the folder of its logs and pictures, and what is in it."""
    outcome = yield
    report = outcome.get_result()
    folder = getattr(item, "artefacts", None)
    if report.failed and folder is not None and folder.exists():
        files = sorted(p.relative_to(folder) for p in folder.rglob("*") if p.is_file())
        listing = "\n".join(f"  {f}" for f in files) or "  (nothing)"
        report.sections.append(("logs and pictures", f"{folder}\n{listing}"))
