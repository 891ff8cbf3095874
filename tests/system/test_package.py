"""The Debian package as users and distributions see it, from a folder configured with the
package preset (--package-build, default build-deb), its pictures compared with the
program of --build:
  - cpack -G DEB in that folder (after bringing the program and its data up to date);
  - lintian at the pedantic level: no E: or W: line (overrides are in
    assets/linux/lintian-overrides, each with its reason);
  - the AppStream record passes appstreamcli validate (pedantic, no network) and names the
    package's release;
  - the desktop entry passes desktop-file-validate and its icon is in the hicolor theme at
    every size, as PNG pictures of that size;
  - the manual page and the changelog are gzip -9n (no name, no time), and man renders the
    page without a warning;
  - every option --help names is an item of the manual page; the page has its EXIT STATUS,
    ENVIRONMENT and TUNINGS sections, every key name of the program's tables is in its
    TUNINGS, and at 80 and 100 columns man renders it without a warning, breaks no word
    with a hyphen and prints every line of its examples whole, so that they can be copied;
  - the hack is a link to the one program in the package, the only ELF file there;
  - the packaged program (hardening flags, stripped) draws exactly the pictures of a
    reference build: the same checksums, on one thread and on three;
  - the idle watcher's systemd user unit is at /usr/lib/systemd/user/glimmerset.service,
    runs /usr/bin/glimmerset --idle, and systemd-analyze verify finds nothing to say about
    it (with its program and manual page pointed at the unpacked package's).
"""

import os
import re
import shutil
import subprocess
from pathlib import Path
from types import SimpleNamespace

import pytest

from support import program as prog

pytestmark = pytest.mark.package


def run(argv, log, what, **options):
    """Runs a tool to its end; fails with its output (kept in log) when it fails."""
    done = subprocess.run([str(a) for a in argv], capture_output=True, text=True, timeout=600,
                          **options)
    Path(log).write_text(done.stdout + done.stderr)
    assert done.returncode == 0, f"{what} failed (code {done.returncode}):\n{(done.stdout + done.stderr)[-3000:]}"
    return done


@pytest.fixture(scope="module")
def package(request, source, results):
    """The package made, unpacked: its deb, version, unpacked root and a folder for logs."""
    build = Path(request.config.getoption("--package-build"))
    build = build if build.is_absolute() else source / build
    if not (build / "CMakeCache.txt").exists():
        pytest.fail(f"no build folder {build} (cmake --preset package)")
    folder = results / "test_package" / "package"
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    run(["cmake", "--build", build, "-j2", "--target", "glimmerset", "glimmerset_linux_data"],
        folder / "build.log", f"the build in {build}")
    for old in build.glob("glimmerset_*.deb"):
        old.unlink()
    run(["cpack", "-G", "DEB"], folder / "cpack.log", "cpack", cwd=build)
    debs = list(build.glob("glimmerset_*.deb"))
    assert len(debs) == 1, f"cpack made no single glimmerset_*.deb in {build}: {debs}"
    version = run(["dpkg-deb", "-f", debs[0], "Version"], folder / "version.log",
                  "dpkg-deb -f").stdout.strip()
    root = folder / "root"
    run(["dpkg-deb", "-x", debs[0], root], folder / "unpack.log", f"unpacking {debs[0]}")
    return SimpleNamespace(deb=debs[0], version=version, root=root, build=build, logs=folder)


def test_lintian_pedantic_has_no_error_or_warning(package):
    done = subprocess.run(["lintian", "--pedantic", "-I", "-E", "--display-info", package.deb],
                          capture_output=True, text=True, timeout=600)
    (package.logs / "lintian.log").write_text(done.stdout + done.stderr)
    assert done.returncode <= 2, f"lintian did not run (exit code {done.returncode}): {done.stderr}"
    reported = [line for line in done.stdout.splitlines() if re.match(r"^[EW]: ", line)]
    assert not reported, "lintian reports:\n" + "\n".join(reported)


def test_the_appstream_record_is_valid_and_names_the_release(package):
    metainfo = package.root / "usr/share/metainfo/org.glimmerset.Glimmerset.metainfo.xml"
    assert metainfo.is_file() and metainfo.stat().st_size, "no AppStream record at /usr/share/metainfo"
    run(["appstreamcli", "validate", "--no-net", "--pedantic", metainfo],
        package.logs / "appstream.log", "appstreamcli validate")
    release = package.version.rsplit("-", 1)[0]
    assert f'<release version="{release}"' in metainfo.read_text(), \
        f"the AppStream record names no release {release}"


ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]


def test_the_desktop_entry_is_valid_and_its_icon_is_there_at_every_size(package):
    desktop = package.root / "usr/share/applications/glimmerset.desktop"
    done = run(["desktop-file-validate", desktop], package.logs / "desktop.log", "desktop-file-validate")
    assert done.stdout + done.stderr == "", f"desktop-file-validate remarks:\n{done.stdout}{done.stderr}"
    icon = re.search(r"^Icon=(.*)$", desktop.read_text(), re.M)
    assert icon and icon.group(1) == "glimmerset", f"the desktop entry names the icon {icon and icon.group(1)!r}"
    wrong = []
    for size in ICON_SIZES:
        png = package.root / f"usr/share/icons/hicolor/{size}x{size}/apps/glimmerset.png"
        described = subprocess.run(["file", "-b", png], capture_output=True, text=True).stdout
        if not described.startswith(f"PNG image data, {size} x {size}, 8-bit/color RGBA"):
            wrong.append(f"{size}x{size}: {described.strip()}")
    assert not wrong, f"no RGBA PNG icon of the size: {wrong}"


@pytest.mark.parametrize("path", ["usr/share/man/man6/glimmerset.6.gz",
                                  "usr/share/doc/glimmerset/changelog.Debian.gz"],
                         ids=["manual-page", "changelog"])
def test_compressed_with_gzip_9n(package, path):
    # A stored name (flag 8) or time (bytes 4-7) would make every build differ.
    data = (package.root / path).read_bytes()
    assert data[:3] == b"\x1f\x8b\x08", "not gzip"
    assert not data[3] & 0x08, "a file name is stored"
    assert data[4:8] == b"\0\0\0\0", "a time is stored"
    assert data[8] == 2, "not the best compression"


def page_of(package):
    return package.root / "usr/share/man/man6/glimmerset.6.gz"


def rendered(package, width):
    """The manual page as man prints it at `width` columns; fails on any warning."""
    env = dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ="", MANWIDTH=str(width))
    done = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", page_of(package)],
                          capture_output=True, text=True, env=env, timeout=60)
    (package.logs / f"page-{width}.txt").write_text(done.stdout)
    assert done.stderr == "", f"man renders the page with warnings at {width} columns:\n{done.stderr}"
    assert done.stdout, f"man renders nothing at {width} columns"
    return re.sub(".\b", "", done.stdout)


def page_source(package):
    return subprocess.run(["zcat", page_of(package)], capture_output=True, text=True,
                          check=True).stdout


def test_every_option_of_help_is_an_item_of_the_manual_page(package):
    help_text = prog.run([package.root / "usr/bin/glimmerset", "--help"]).stdout.decode()
    page = page_source(package).splitlines()
    # --long options anywhere in the help, and the Windows-style /s, /p, /c of its usage lines.
    options = set(re.findall(r"(?<![\w-])--[a-z][a-z0-9-]*", help_text))
    options |= set(re.findall(r"(?<![\w/.])/[a-z](?![\w/])", help_text))
    assert len(options) > 10, f"too few options read from --help: {sorted(options)}"
    # An option is documented when it begins an item: the line after a .TP request.
    items = set()
    for tag, line in zip(page, page[1:]):
        if tag.strip() == ".TP":
            text = re.sub(r"\\f[BIRP]", "", line).replace("\\-", "-")
            items |= set(re.findall(r"(?<![\w-])--?[a-z][a-z0-9-]*|(?<![\w/])/[a-z](?![\w/])", text))
    assert not sorted(options - items), f"the manual page has no item for {sorted(options - items)}"


def plain(line):
    """A line of the page's source as it must print: unescaped."""
    for escape, text in (("\\-", "-"), ("\\(aq", "'"), ("\\e", "\\"), ("\\&", ""), ("\\(mu", "\u00d7")):
        line = line.replace(escape, text)
    return line.strip()


def test_the_manual_page_has_its_sections(package):
    source = page_source(package)
    missing = [s for s in ("EXIT STATUS", "ENVIRONMENT", "TUNINGS")
               if not re.search(rf'^\.SH "?{s}"?$', source, re.M)]
    assert not missing, f"the manual page has no section {missing}"


@pytest.mark.parametrize("width", [80, 100])
def test_the_manual_page_prints_whole_and_copyable(package, width):
    source = page_source(package)
    names = subprocess.run([package.build / "glimmerset_key_list", "names"], capture_output=True,
                           text=True, check=True).stdout.split()
    assert len(names) > 50, f"too few key names: {names}"
    # The lines of the examples as they must print: the source's no-fill blocks, unescaped.
    examples = [plain(l) for block in re.findall(r"^\.nf\n(.*?)^\.fi$", source, re.M | re.S)
                for l in block.splitlines() if l.strip() and not l.startswith(".")]
    text = rendered(package, width)
    lines = [l.strip() for l in text.splitlines()]
    problems = [f"a word broken at the end of: {line}" for line in lines
                if line.endswith("\u2010") or re.search(r"\w-$", line)]
    problems += [f"the example line is not printed whole: {e}" for e in examples if e not in lines]
    tunings = re.search(r"^TUNINGS$(.*?)^[A-Z][A-Z ]+$", text, re.M | re.S)
    if not tunings:
        problems.append("no TUNINGS section printed")
    else:
        words = set(re.findall(r"[^\s,;()]+", tunings.group(1)))
        missing = [n for n in names if n not in words]
        if missing:
            problems.append(f"key names missing from TUNINGS: {' '.join(missing)}")
    assert not problems, f"at {width} columns:\n" + "\n".join(problems)


def is_elf(path):
    with path.open("rb") as file:
        return file.read(4) == b"\x7fELF"


def test_the_hack_is_a_link_to_the_one_program(package):
    hack = package.root / "usr/libexec/xscreensaver/glimmerset"
    program = package.root / "usr/bin/glimmerset"
    assert hack.is_symlink(), "/usr/libexec/xscreensaver/glimmerset is not a link"
    assert hack.resolve() == program.resolve(), \
        f"/usr/libexec/xscreensaver/glimmerset links to {os.readlink(hack)}, not to /usr/bin/glimmerset"
    elf = [p for p in package.root.rglob("*") if p.is_file() and not p.is_symlink() and is_elf(p)]
    assert len(elf) == 1, f"the package holds {len(elf)} programs, not one: {elf}"
    prog.run([hack, "--version"])


PICTURES = [
    ("320x200", 30, None, 1),
    ("320x200", 30, None, 3),
    ("333x250", 90, "randomSEED 5 g G k K m M 200", 3),
    ("333x250", 60, "randomSEED 9 n5 N5 200", 1),
]


@pytest.mark.parametrize("size, frames, tuning, threads", PICTURES,
                         ids=[f"{s}-{f}-{'tuning' if t else 'built-in'}-{n}" for s, f, t, n in PICTURES])
def test_the_packaged_program_draws_the_reference_pictures(package, program, artefacts, size,
                                                           frames, tuning, threads):
    args = ["--checksum", "--size", size, "--frames", frames, "--threads", threads]
    if tuning:
        (artefacts / "tuning.txt").write_text(tuning)
        args += ["--tuning", artefacts / "tuning.txt"]
    want = prog.run([program, *args]).stdout
    got = prog.run([package.root / "usr/bin/glimmerset", *args]).stdout
    assert got == want, f"the packaged program draws {got!r}, the reference {want!r}"


def test_the_idle_watchers_user_unit(package, artefacts):
    unit = package.root / "usr/lib/systemd/user/glimmerset.service"
    assert unit.is_file(), "no systemd user unit at /usr/lib/systemd/user/glimmerset.service"
    lines = unit.read_text().splitlines()
    assert "ExecStart=/usr/bin/glimmerset --idle 300" in lines, \
        "the unit does not run /usr/bin/glimmerset --idle 300"
    assert "RestartPreventExitStatus=2" in lines, \
        "the unit would restart a refusal (exit code 2) in a loop"
    # The unit as installed, but naming the unpacked program: verify checks it can be run.
    named = artefacts / "glimmerset.service"
    named.write_text(unit.read_text().replace("=/usr/bin/glimmerset ", f"={package.root}/usr/bin/glimmerset "))
    done = subprocess.run(["systemd-analyze", "verify", named], capture_output=True, text=True,
                          env=dict(os.environ, MANPATH=str(package.root / "usr/share/man")), timeout=60)
    said = done.stdout + done.stderr
    assert done.returncode == 0, f"systemd-analyze verify refuses the unit:\n{said}"
    assert said == "", f"systemd-analyze verify has remarks about the unit:\n{said}"
