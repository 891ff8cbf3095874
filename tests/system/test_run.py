"""tools/run as a new user meets it (it builds in the source tree's build/, whatever --build
names; run first on a fresh clone, it is what makes that folder):
  - its package choice, with stand-ins for dpkg-query and apt-get that report every package
    missing and record what is asked for: only the build tools and the libraries the show
    links, nothing only the tests, the other platforms or the site need;
  - the build it then makes (GLIMMERSET_RUN_BUILD_ONLY=1: no show is started), with as many
    jobs as there are cores; in a tree it configures first, without GoogleTest or Google
    Benchmark;
  - tools/run started from another folder: the file names it is given are that folder's (a
    tuning read and a picture rendered there, the same bytes as the program's own);
  - `cmake --install build --prefix PREFIX` after that build, as the README prints it, under
    a home folder of its own: a program that starts, the manual page, the desktop entry, and
    the idle watcher's user unit where the user's systemd looks for it
    (~/.local/share/systemd/user, or XDG_DATA_HOME's; /usr/lib and /usr/local/lib with
    DESTDIR), naming the program installed and listed in install_manifest.txt; the README's
    removal command then leaves none of the files behind. The manifest in build/ that these
    installs overwrite is put back at the end.
"""

import gzip
import os
import re
import shutil
import subprocess
from pathlib import Path
from types import SimpleNamespace

import pytest

from support.files import kept

pytestmark = pytest.mark.package

# What the show may cost: the compiler and build tools, the libraries it links and their
# headers (SDL2, stb, X11 and Xext, the Wayland client and its protocols, KDE's idle
# protocol among them, a D-Bus library).
ALLOWED = {"build-essential", "cmake", "ninja-build", "pkg-config", "libsdl2-dev", "libstb-dev",
           "libx11-dev", "libxext-dev", "libwayland-dev", "wayland-protocols",
           "plasma-wayland-protocols", "libdbus-1-dev", "libsystemd-dev"}


def write_script(path, text):
    path.write_text(text)
    path.chmod(0o755)


def stand_ins(folder):
    """dpkg-query that finds every package missing, apt-get that records what it is asked
    for and installs nothing, sudo that is the user, and cmake that records how it is called
    and runs the real one."""
    bin_ = folder / "bin"
    bin_.mkdir()
    write_script(bin_ / "dpkg-query", "#!/bin/sh\n# Every package is missing.\nexit 1\n")
    write_script(bin_ / "apt-get", f'#!/bin/sh\necho "$*" >>"{folder}/apt-get.log"\n')
    write_script(bin_ / "sudo", '#!/bin/sh\nexec "$@"\n')
    write_script(bin_ / "cmake", f'#!/bin/sh\necho "$*" >>"{folder}/cmake.log"\n'
                                 f'exec "{shutil.which("cmake")}" "$@"\n')
    return bin_


@pytest.fixture(scope="module")
def tree(source):
    """The source tree's build/, its install_manifest.txt (a user's own, of an install to
    ~/.local, say, must survive the test) put back after the module."""
    build = source / "build"
    with kept(build / "install_manifest.txt"):
        yield build


@pytest.fixture(scope="module")
def first_run(source, tree, results):
    """tools/run as a new user's first run: its build only, every package missing."""
    folder = results / "test_run" / "first-run"
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    cache = tree / "CMakeCache.txt"
    fresh = not (cache.exists() and re.search(r"^BUILD_TESTING:BOOL=ON$", cache.read_text(), re.M))
    bin_ = stand_ins(folder)
    # Without CMake's own variable for it, the build's job count is tools/run's choice.
    env = {k: v for k, v in os.environ.items() if k != "CMAKE_BUILD_PARALLEL_LEVEL"}
    env.update(PATH=f"{bin_}:{env['PATH']}", GLIMMERSET_RUN_BUILD_ONLY="1")
    done = subprocess.run([source / "tools/run"], env=env, capture_output=True, text=True,
                          timeout=3600)
    (folder / "run.log").write_text(done.stdout + done.stderr)
    assert done.returncode == 0, f"tools/run failed (code {done.returncode}):\n{(done.stdout + done.stderr)[-3000:]}"
    return SimpleNamespace(folder=folder, bin=bin_, fresh=fresh, build=tree)


def test_tools_run_asks_only_for_what_the_show_needs(first_run):
    log = first_run.folder / "apt-get.log"
    lines = log.read_text().splitlines() if log.exists() else []
    asked = {word for line in lines if line.startswith("install ")
             for word in line.split()[1:] if not word.startswith("-")}
    assert asked, "tools/run asked apt-get for nothing, though every package was missing"
    assert asked <= ALLOWED, f"tools/run asks for {sorted(asked - ALLOWED)}, which the show does not need"
    assert {"cmake", "libsdl2-dev"} <= asked, f"tools/run does not ask for cmake and libsdl2-dev: {sorted(asked)}"


def test_tools_run_builds_with_a_job_a_core(first_run):
    program = first_run.build / "glimmerset"
    assert program.exists() and subprocess.run([program, "--version"], capture_output=True).returncode == 0, \
        "tools/run built no working build/glimmerset"
    cores = os.cpu_count()
    calls = (first_run.folder / "cmake.log").read_text().splitlines()
    build_line = next((line for line in calls if "--build" in line), "(no build)")
    assert re.search(rf"(^| )-j ?{cores}( |$)", build_line), \
        f"tools/run builds with other than {cores} jobs, one a core: cmake {build_line}"
    if first_run.fresh:
        # A tree tools/run configured itself must not have needed the test libraries.
        cache = (first_run.build / "CMakeCache.txt").read_text()
        assert re.search(r"^BUILD_TESTING:BOOL=OFF$", cache, re.M), "tools/run configured build/ with the tests"
        assert re.search(r"^GLIMMERSET_BENCH:BOOL=OFF$", cache, re.M), "tools/run configured build/ with the benchmarks"
        assert not re.search(r"^(GTest_DIR|benchmark_DIR):PATH=/", cache, re.M), \
            "tools/run's configuration looked for GoogleTest or Google Benchmark"


def test_tools_run_reads_and_writes_the_names_of_the_folder_it_was_started_in(source, first_run, artefacts):
    # As `cd ~/shows; ~/glimmerset/tools/run --tuning kaleido.txt ...`: the names are the folder's.
    shows = artefacts / "shows"
    shows.mkdir()
    (shows / "kaleido.txt").write_text("randomSEED 7 K")
    picture = f"run-test-{os.getpid()}.png"
    rest = ["--size", "96x64", "--frames", "12", "--tuning", "kaleido.txt"]
    env = dict(os.environ, PATH=f"{first_run.bin}:{os.environ['PATH']}")
    try:
        done = subprocess.run([source / "tools/run", "--render", picture, *rest], cwd=shows, env=env,
                              capture_output=True, text=True, timeout=600)
        (artefacts / "run-elsewhere.log").write_text(done.stdout + done.stderr)
        assert done.returncode == 0, f"tools/run started in another folder failed:\n{done.stderr[-3000:]}"
        assert (shows / picture).exists() and (shows / picture).stat().st_size, \
            f"tools/run wrote no {picture} in the folder it was started in"
        subprocess.run([first_run.build / "glimmerset", "--render", "expected.png", *rest], cwd=shows,
                       check=True, capture_output=True, timeout=120)
        assert (shows / picture).read_bytes() == (shows / "expected.png").read_bytes(), \
            "tools/run's picture differs from the one build/glimmerset renders of kaleido.txt"
    finally:
        stray = source / picture
        wrote_into_source = stray.exists()
        stray.unlink(missing_ok=True)
    assert not wrote_into_source, f"tools/run wrote {picture} into the source tree"


def install(first_run, work, home, name, prefix, **more):
    """cmake --install build --prefix PREFIX as the user of `home`, with more variables."""
    env = {k: v for k, v in os.environ.items() if k not in ("DESTDIR", "XDG_DATA_HOME")}
    env.update(HOME=str(home), **{k: str(v) for k, v in more.items()})
    done = subprocess.run(["cmake", "--install", first_run.build, "--prefix", prefix], env=env,
                          capture_output=True, text=True, timeout=600)
    (work / f"install-{name}.log").write_text(done.stdout + done.stderr)
    assert done.returncode == 0, f"cmake --install build --prefix {prefix} {more} failed:\n{done.stderr}"


def check_unit(first_run, work, home, prefix, final, staged, **session):
    """The unit of an install: at staged (DESTDIR's copy of final), running prefix's
    program, in the manifest by its final name, in a folder the user's systemd looks in."""
    unit = Path(staged) / "glimmerset.service"
    found = [str(p.relative_to(work)) for p in work.rglob("glimmerset.service")]
    assert unit.is_file(), f"prefix {prefix}: no user unit at {final}/glimmerset.service (found: {found})"
    lines = unit.read_text().splitlines()
    assert f"ExecStart={prefix}/bin/glimmerset --idle 300" in lines, \
        f"prefix {prefix}: the unit does not run {prefix}/bin/glimmerset: {[l for l in lines if l.startswith('ExecStart=')]}"
    manifest = (first_run.build / "install_manifest.txt").read_text().splitlines()
    assert f"{final}/glimmerset.service" in manifest, \
        f"prefix {prefix}: install_manifest.txt does not list {final}/glimmerset.service"
    if shutil.which("systemd-analyze"):
        env = {"HOME": str(home), "PATH": "/usr/bin:/bin", **{k: str(v) for k, v in session.items()}}
        paths = subprocess.run(["systemd-analyze", "--user", "unit-paths"], env=env,
                               capture_output=True, text=True, timeout=60).stdout.splitlines()
        assert str(final) in paths, \
            f"prefix {prefix}: the user's systemd does not look in {final} (systemd-analyze --user unit-paths)"


@pytest.fixture
def home(artefacts):
    """A home folder of the install's own: one under the real home would write the user's
    own systemd folder."""
    folder = artefacts / "home"
    folder.mkdir()
    return folder


def test_an_install_to_the_home_is_whole_and_the_readmes_removal_takes_it_all(source, first_run, artefacts, home):
    prefix = home / ".local"
    install(first_run, artefacts, home, "home", prefix)
    version = subprocess.run([prefix / "bin/glimmerset", "--version"], capture_output=True, text=True)
    assert version.returncode == 0, f"the installed program does not start: {version.stderr}"
    page = prefix / "share/man/man6/glimmerset.6.gz"
    assert page.exists() and re.search(r"^\.SH TUNINGS", gzip.decompress(page.read_bytes()).decode(), re.M), \
        "no manual page with its TUNINGS section at share/man/man6/glimmerset.6.gz"
    desktop = prefix / "share/applications/glimmerset.desktop"
    assert desktop.exists() and "Exec=glimmerset --window" in desktop.read_text().splitlines(), \
        "no desktop entry starting the window at share/applications/glimmerset.desktop"
    units = home / ".local/share/systemd/user"
    check_unit(first_run, artefacts, home, prefix, units, units)
    # The README's removal command, in the source folder.
    subprocess.run("xargs -d '\\n' rm -f <build/install_manifest.txt", shell=True, cwd=source, check=True)
    left = ["~/" + str(p.relative_to(home)) for p in home.rglob("*") if p.is_file() or p.is_symlink()]
    assert not left, f"the README's removal command leaves {left}"


def test_the_unit_goes_to_the_users_own_data_folder(first_run, artefacts, home):
    data = artefacts / "data"
    install(first_run, artefacts, home, "data-home", home / ".local", XDG_DATA_HOME=data)
    check_unit(first_run, artefacts, home, home / ".local", data / "systemd/user", data / "systemd/user",
               XDG_DATA_HOME=data)


@pytest.mark.parametrize("prefix", ["/usr", "/usr/local"])
def test_the_unit_of_a_system_prefix_goes_to_its_lib(first_run, artefacts, home, prefix):
    """Into DESTDIR, as a packager does."""
    staged = artefacts / "staged"
    install(first_run, artefacts, home, "staged" + prefix.replace("/", "-"), prefix, DESTDIR=staged)
    check_unit(first_run, artefacts, home, prefix, f"{prefix}/lib/systemd/user",
               f"{staged}{prefix}/lib/systemd/user")
