"""The Windows installers (NSIS), built by the `installer` target:

  static     both installers are PE files of their kind (PE32+ / PE32), carry the version
             their saver carries, and hold the saver of their own architecture; the 32-bit
             one carries the refusal of a 64-bit Windows (its test for WOW64 and the message
             that names the 64-bit installer), the 64-bit one does not; the 64-bit zip holds
             the saver and a README.txt with CR LF line ends
  lifecycle  under Wine, in the session's prefix: a silent install puts the 64-bit saver
             into the real System32, writes the entry in the list of installed programs
             (64-bit registry view), makes Glimmerset the active saver, records the one
             before and tells the running programs; the installed saver shows the show and
             Esc ends it; an install while the saver runs fails with a non-zero exit code;
             the same version again and then a newer one leave one entry and the newer file,
             and leave screen savers off when the user had turned them off; the silent
             uninstall, run as Windows runs it, removes everything of its own, keeps what
             else the product's registry key holds, and puts back the earlier saver
  choices    what install and uninstall do to the active screen saver: none before, a saver
             the user chose after installing, /NOACTIVE, and Glimmerset chosen by hand; each
             change is told to the running programs (WM_SETTINGCHANGE)
  record     an install made by a version that kept its record in the product's key itself:
             an upgrade moves it into its own subkey, and either way the uninstall puts back
             the saver it names
  refusal    the 32-bit installer on a 64-bit Windows: this machine cannot run 32-bit code,
             so its script is built once more with nothing changed but the 64-bit target
             (where NSIS's RunningX64 is true without asking Windows) and run silently under
             Wine: it must end with code 4 and install nothing

The upgrade needs a saver and installer of the next patch version: built once for the module
in <build>/system-tests/test_installer/build-next (about a minute on two cores the first time).
"""

import filecmp
import lzma
import os
import re
import shutil
import struct
import subprocess
import time

import pytest

from support import pictures
from support.program import run
from support.waiting import wait_until
from support.wine import end_within, find_window, winpath

pytestmark = [pytest.mark.wine, pytest.mark.usefixtures("wine_display")]

TITLE = "ScreenHarbor ScreenSaver"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
DESKTOP_KEY = r"HKCU\Control Panel\Desktop"
PRODUCT_KEY = r"HKCU\Software\Glimmerset"
RECORD_KEY = r"HKCU\Software\Glimmerset\Installer"
SAVER_PATH = r"C:\windows\system32\Glimmerset.scr"
OTHER = r"C:\windows\system32\other.scr"
MINE = r"C:\windows\system32\mine.scr"
JOBS = "2"


# ---------------------------------------------------------------------------------------------
# The files

def build_version(build):
    """The version MAJOR.MINOR.PATCH that a build folder gives its saver and installer."""
    cache = (build / "CMakeCache.txt").read_text()
    override = re.search(r"^GLIMMERSET_WINDOWS_VERSION_OVERRIDE:STRING=(.*)$", cache, re.MULTILINE)
    if override and override.group(1):
        return override.group(1)
    return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache, re.MULTILINE).group(1)


def pe_version(path):
    """The file version (a.b.c.d) in the version resource of a PE file, or None."""
    data = path.read_bytes()
    at = data.find(struct.pack("<I", 0xFEEF04BD))  # VS_FIXEDFILEINFO's signature
    if at < 0:
        return None
    ms, ls = struct.unpack_from("<II", data, at + 8)
    return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"


def nsis_header_lacks(setup, texts):
    """Those of `texts` that the script of an NSIS installer does not carry: its header
    (instructions and strings) unpacked from the LZMA stream that a solid installer begins
    with, searched as UTF-16 (a Unicode installer)."""
    data = setup.read_bytes()
    # The first header: flags, 0xDEADBEEF, "NullsoftInst", header size, data size; on a
    # 512-byte boundary after the program itself.
    at = -1
    while True:
        at = data.find(b"\xef\xbe\xad\xdeNullsoftInst", at + 1)
        if at < 0 or (at - 4) % 512 == 0:
            break
    assert at >= 0, f"no NSIS header in {setup}"
    header_size = struct.unpack_from("<I", data, at + 16)[0]
    props = data[at + 24:at + 29]
    pb, rest = divmod(props[0], 45)
    lp, lc = divmod(rest, 9)
    decoder = lzma.LZMADecompressor(lzma.FORMAT_RAW, filters=[{
        "id": lzma.FILTER_LZMA1, "dict_size": struct.unpack_from("<I", props, 1)[0], "lc": lc, "lp": lp, "pb": pb}])
    out = decoder.decompress(data[at + 29:], max_length=header_size + 4)
    assert len(out) >= header_size + 4 and struct.unpack_from("<I", out)[0] & 0x7FFFFFFF == header_size, \
        f"the NSIS header of {setup} does not unpack"
    return [text for text in texts if text.encode("utf-16-le") not in out[4:]]


def describe_file(path):
    return run(["file", "-b", path]).stdout.decode().strip()


def listing(archive):
    out = run(["7z", "l", "-ba", "-slt", archive]).stdout.decode(errors="replace")
    return [line[len("Path = "):] for line in out.splitlines() if line.startswith("Path = ")]


def setup_of(build, arch):
    return build / f"Glimmerset-{build_version(build)}-{arch}-setup.exe"


def make(build, log, *targets):
    with open(log, "wb") as out:
        done = subprocess.run(["cmake", "--build", build, "--target", *targets, "-j", JOBS], stdout=out,
                              stderr=subprocess.STDOUT)
    assert done.returncode == 0, f"could not build {' '.join(targets)} in {build}; {log}"


@pytest.fixture(scope="module")
def installers(win64, win32, results):
    """The `installer` targets of build-win64 and build-win32, built."""
    logs = results / "test_installer"
    logs.mkdir(parents=True, exist_ok=True)
    for build in (win64, win32):
        make(build, logs / f"build-{build.name}.log", "installer")
    return {"win64": win64, "win32": win32}


@pytest.fixture(scope="module")
def next_build(installers, source, results):
    """A saver and installer that really are one patch version newer, from this source tree."""
    major, minor, patch = build_version(installers["win64"]).split(".")
    version = f"{major}.{minor}.{int(patch) + 1}"
    folder = results / "test_installer" / "build-next"
    log = results / "test_installer" / "build-next.log"
    with open(log, "wb") as out:
        done = subprocess.run(["cmake", "-S", source, "-B", folder, "-G", "Ninja", "--toolchain",
                               source / "cmake" / "toolchains" / "x86_64-w64-mingw32.cmake",
                               "-DCMAKE_BUILD_TYPE=Release", "-DGLIMMERSET_DESKTOP=OFF", "-DGLIMMERSET_BENCH=OFF",
                               f"-DGLIMMERSET_WINDOWS_VERSION_OVERRIDE={version}"], stdout=out, stderr=subprocess.STDOUT)
    assert done.returncode == 0, f"could not configure the {version} build; {log}"
    make(folder, log.with_name("build-next-make.log"), "installer")
    assert pe_version(folder / "Glimmerset.scr") == f"{version}.0", \
        f"the {version} saver carries version {pe_version(folder / 'Glimmerset.scr')}"
    return version, folder


# ---------------------------------------------------------------------------------------------
# static

@pytest.mark.parametrize("arch, kind", [("win64", "PE32+"), ("win32", "PE32")])
def test_installer_files(arch, kind, installers, artefacts):
    build = installers[arch]
    version = build_version(build)
    setup = setup_of(build, arch)
    assert setup.exists(), f"no {setup}"
    assert describe_file(setup).startswith(f"{kind} executable (GUI)"), f"{setup} is not a {kind} GUI program: {describe_file(setup)}"
    assert pe_version(setup) == f"{version}.0", f"{setup} carries version {pe_version(setup)}, not {version}.0"
    scr = build / "Glimmerset.scr"
    assert pe_version(scr) == f"{version}.0", f"{scr} carries version {pe_version(scr)}, not {version}.0"
    paths = listing(setup)
    assert "uninstall.exe" in paths, f"{setup} writes no uninstall.exe"
    assert "$SYSDIR/Glimmerset.scr" in paths, f"{setup} holds no $SYSDIR/Glimmerset.scr (it holds: {paths})"
    run(["7z", "e", "-y", f"-o{artefacts}", setup, "$SYSDIR/Glimmerset.scr"])
    inner = artefacts / "Glimmerset.scr"
    assert describe_file(inner).startswith(f"{kind} executable (GUI)"), f"the saver in {setup} is not a {kind} program"
    assert filecmp.cmp(inner, scr, shallow=False), f"the saver in {setup} is not {scr}"

    # A 32-bit installer on a 64-bit Windows would name a saver in System32 that lands in
    # SysWOW64: the 32-bit one asks Windows (IsWow64Process) and refuses with a message
    # naming the 64-bit installer; the 64-bit one has nothing to refuse. (The refusal check
    # runs that code.)
    lacks = nsis_header_lacks(setup, [f"Glimmerset-{version}-win64-setup.exe", "IsWow64Process"])
    if arch == "win32":
        assert not lacks, f"{setup} does not refuse a 64-bit Windows: its script lacks {lacks}"
    else:
        assert lacks, f"{setup} carries the 32-bit installer's refusal of a 64-bit Windows"


def test_zip(installers, artefacts):
    # The zip, the second way: the saver and a README.txt that Notepad shows with its lines.
    run(["cpack", "-B", artefacts / "zip"], cwd=installers["win64"], timeout=300)
    zips = sorted((artefacts / "zip").glob("Glimmerset-*-win64.zip"))
    assert zips, "cpack made no zip"
    assert sorted(listing(zips[0])) == ["Glimmerset.scr", "README.txt"], \
        f"the zip holds {sorted(listing(zips[0]))}, not Glimmerset.scr and README.txt"
    run(["7z", "e", "-y", f"-o{artefacts}", zips[0], "README.txt"])
    text = (artefacts / "README.txt").read_bytes()
    # Every line ends in CR LF (an empty last piece is the end of the file).
    bare = [n for n, line in enumerate(text.split(b"\n"), 1) if line and not line.endswith(b"\r")]
    assert not bare, f"README.txt in the zip has lines without CR LF: lines {bare}"
    assert b"@" not in text, "README.txt in the zip has an unfilled @NAME@"


# ---------------------------------------------------------------------------------------------
# Under Wine: the registry, the installs, the uninstalls

class Machine:
    """The session's prefix as the installers meet it: its registry (64-bit view), its system
    folder and what the running programs were told."""

    def __init__(self, prefix, folder, record):
        self.prefix = prefix
        self.folder = folder
        self.record = record
        self.system32 = prefix.path / "drive_c" / "windows" / "system32"
        self.syswow64 = prefix.path / "drive_c" / "windows" / "syswow64"
        self.program_folder = prefix.path / "drive_c" / "Program Files" / "Glimmerset"
        self.told_mark = 0

    def wine(self, *argv, timeout=120):
        """(exit code, output) of a Wine program run to its end."""
        log = self.folder / "wine-command.log"
        code = self.prefix.run(list(argv), log, cwd=self.folder, timeout=timeout)
        return code, log.read_text(errors="replace").replace("\r", "")

    def value(self, key, name):
        """The data of a registry value, or None when it is not there."""
        code, out = self.wine("reg", "query", key, "/v", name, "/reg:64")
        if code != 0:
            return None
        for line in out.splitlines():
            match = re.match(r"^ +.+? {4}REG_[A-Z_]+(?: {4}(.*))?$", line)
            if match:
                return match.group(1) or ""
        return None

    def key_exists(self, key):
        return self.wine("reg", "query", key, "/reg:64")[0] == 0

    def set(self, key, name, data, kind=None):
        code, out = self.wine("reg", "add", key, "/v", name, *(("/t", kind) if kind else ()), "/d", data, "/f", "/reg:64")
        assert code == 0, f"could not set {key} {name}: {out}"

    def delete(self, key, name=None):
        self.wine("reg", "delete", key, *(("/v", name) if name else ()), "/f", "/reg:64")

    def active_saver(self):
        """The active screen saver as "SCRNSAVE.EXE=... ScreenSaveActive=..." ("-" for none)."""
        saver = self.value(DESKTOP_KEY, "SCRNSAVE.EXE")
        active = self.value(DESKTOP_KEY, "ScreenSaveActive")
        return f"SCRNSAVE.EXE={'-' if saver is None else saver} ScreenSaveActive={'-' if active is None else active}"

    def set_active_saver(self, saver, active):
        """A path or "-" (none), and ScreenSaveActive or "-"."""
        for name, data in (("SCRNSAVE.EXE", saver), ("ScreenSaveActive", active)):
            if data == "-":
                self.delete(DESKTOP_KEY, name)
            else:
                self.set(DESKTOP_KEY, name, data)

    def expect_active_saver(self, expected, when):
        got = self.active_saver()
        # Case-insensitive, as Windows compares paths.
        assert got.lower() == expected.lower(), f"{when}: the active saver is {got!r}, expected {expected!r}"

    def install(self, setup, *switches):
        log = self.folder / f"install-{time.monotonic_ns()}.log"
        return self.prefix.run([setup, *switches], log, cwd=self.folder, timeout=180)

    def entries(self):
        """How many entries of the list of installed programs are Glimmerset's."""
        _, out = self.wine("reg", "query", UNINSTALL_KEY, "/reg:64")
        return len([line for line in out.splitlines()
                    if re.search(r"\\Uninstall\\[^\\]*glimmerset[^\\]*$", line, re.IGNORECASE)])

    def told(self):
        """How often the running programs were told that the screen saver's state changed:
        the WM_SETTINGCHANGE broadcasts for SPI_SETSCREENSAVEACTIVE (17) the listener heard."""
        lines = self.record.read_text(errors="replace").replace("\r", "").splitlines()
        return len([line for line in lines if line.startswith("settingchange 17")])

    def mark_told(self):
        self.told_mark = self.told()

    def expect_told(self, what):
        wait_until(lambda: self.told() > self.told_mark, 5,
                   f"the running programs to be told of the changed screen saver by {what}")

    def installer_processes(self):
        return self.prefix.processes(r"~nsu|un_[a-z]\.exe|au_\.exe")

    def expect_installed(self, version, scr):
        installed = self.system32 / "Glimmerset.scr"
        assert installed.exists(), f"{version}: no Glimmerset.scr in the real system32"
        assert not (self.syswow64 / "Glimmerset.scr").exists(), \
            f"{version}: a Glimmerset.scr in syswow64: the 64-bit installer was redirected"
        assert describe_file(installed).startswith("PE32+ executable (GUI)"), \
            f"{version}: the installed saver is not the 64-bit one: {describe_file(installed)}"
        assert filecmp.cmp(installed, scr, shallow=False), f"{version}: the installed saver is not {scr}"
        assert pe_version(installed) == f"{version}.0", f"{version}: the installed saver carries version {pe_version(installed)}"
        assert (self.program_folder / "uninstall.exe").exists(), f"{version}: no uninstall.exe in Program Files\\Glimmerset"
        assert self.entries() == 1, f"{version}: {self.entries()} entries of Glimmerset in the list of installed programs"
        key = UNINSTALL_KEY + r"\Glimmerset"
        # Every value the list of installed programs shows, and how it must read.
        folder = re.escape(r"C:\Program Files\Glimmerset")
        for name, pattern in [
            ("DisplayName", r"Glimmerset screen saver \(64-bit\)"),
            ("DisplayVersion", re.escape(version)),
            ("Publisher", "Glimmerset"),
            ("DisplayIcon", folder + r"\\uninstall\.exe,0"),
            ("EstimatedSize", "0x[0-9a-f]{3,}"),
            ("UninstallString", '"' + folder + r'\\uninstall\.exe"'),
            ("QuietUninstallString", '"' + folder + r'\\uninstall\.exe" /S'),
            ("NoModify", "0x1"),
            ("NoRepair", "0x1"),
            ("URLInfoAbout", "https?://.+"),
        ]:
            value = self.value(key, name)
            assert value is not None, f"{version}: the entry has no {name}"
            assert re.fullmatch(pattern, value), f"{version}: the entry's {name} is {value!r}"
        size = int(self.value(key, "EstimatedSize"), 16)
        assert size * 1024 >= scr.stat().st_size, f"{version}: EstimatedSize {size} KiB is less than the saver's size"

    def expect_removed(self, when, keep_product_key=False):
        """Nothing of Glimmerset left: files, folder and registry entries. The product's key
        must be gone too, unless it holds more than ours."""
        assert not (self.system32 / "Glimmerset.scr").exists(), f"{when}: Glimmerset.scr is still in system32"
        assert not self.program_folder.exists(), \
            f"{when}: Program Files\\Glimmerset is still there: {sorted(os.listdir(self.program_folder))}"
        assert self.entries() == 0, f"{when}: the list of installed programs still has Glimmerset"
        assert not self.key_exists(RECORD_KEY), f"{when}: {RECORD_KEY} is still there"
        if not keep_product_key:
            assert not self.key_exists(PRODUCT_KEY), f"{when}: {PRODUCT_KEY} is still there"

    def uninstall_as_windows_does(self):
        """The entry's QuietUninstallString. The uninstaller copies itself to the temporary
        folder and the copy does the work, so this waits until its own file is gone and no
        uninstaller runs."""
        quiet = self.value(UNINSTALL_KEY + r"\Glimmerset", "QuietUninstallString")
        assert quiet is not None, "no QuietUninstallString"
        match = re.fullmatch(r'"([^"]+)" /S', quiet)
        assert match, f"QuietUninstallString is not '\"PROGRAM\" /S': {quiet}"
        code, out = self.wine(match.group(1), "/S", timeout=60)
        assert code == 0, f"{quiet!r} ended with code {code}: {out[-500:]}"
        wait_until(lambda: not (self.program_folder / "uninstall.exe").exists() and not self.installer_processes(),
                   60, "the uninstall to finish (its uninstall.exe gone, no uninstaller running)")

    def uninstall_and_wait(self, when):
        """The uninstaller run silently and waited for, the way a script on Windows does: from a
        batch file, with "_?=FOLDER" last and unquoted (quoted, the uninstaller does not see it
        and copies itself away as usual). So its own exit code counts; it cannot remove its
        own file then, which this does after it."""
        batch = self.folder / "uninstall.bat"
        batch.write_bytes(b'"C:\\Program Files\\Glimmerset\\uninstall.exe" /S _?=C:\\Program Files\\Glimmerset\r\n'
                          b"exit /b %ERRORLEVEL%\r\n")
        code, out = self.wine("cmd", "/c", winpath(batch), timeout=60)
        assert code == 0, f"{when}: the silent uninstall ended with code {code}: {out[-500:]}"
        assert not self.installer_processes(), f"{when}: the uninstaller copied itself away instead of running in place"
        (self.program_folder / "uninstall.exe").unlink(missing_ok=True)
        try:
            self.program_folder.rmdir()
        except OSError:
            pass


@pytest.fixture(scope="module")
def listener(wine_prefix, helpers, results):
    """A program that runs through every check and hears what the installers tell every
    window: the proof that a changed screen saver holds without a new logon."""
    folder = results / "test_installer"
    record = folder / "settings-told.txt"
    record.unlink(missing_ok=True)
    part = wine_prefix.start("setting listener", helpers["message_recorder"], winpath(record), "Setting listener",
                             log=folder / "listener.log", cwd=folder)
    part.wait_ready(lambda: "ready" in record.read_text(errors="replace"), 30, "its ready line")
    yield record
    part.stop()


@pytest.fixture
def machine(wine_prefix, listener, installers, artefacts):
    return Machine(wine_prefix, artefacts, listener)


# ---------------------------------------------------------------------------------------------
# lifecycle

def test_lifecycle(machine, installers, next_build, wine_display, artefacts):
    m, win64 = machine, installers["win64"]
    version = build_version(win64)
    setup = setup_of(win64, "win64")
    next_version, next_folder = next_build

    # Another saver is active, with screen savers off.
    m.set_active_saver(OTHER, "0")
    m.mark_told()
    code = m.install(setup, "/S")
    assert code == 0, f"the silent install of {version} ended with code {code}"
    m.expect_installed(version, win64 / "Glimmerset.scr")
    m.expect_active_saver(f"SCRNSAVE.EXE={SAVER_PATH} ScreenSaveActive=1", "after the install")
    m.expect_told("the install")
    recorded = m.value(RECORD_KEY, "PreviousScreenSaver")
    assert recorded == OTHER, f"the saver active before is not recorded ({recorded})"

    # The installed saver, started from the system folder as Windows starts it.
    saver = m.prefix.start("installed saver", SAVER_PATH, "/s", log=artefacts / "run.log", cwd=m.system32)
    window = find_window(wine_display, saver, TITLE, 60)
    deadline = time.monotonic() + 30
    while True:
        shot = wine_display.grab(artefacts / "installed-run.png")
        if pictures.colours(shot) > 1000 or time.monotonic() > deadline:
            break
        time.sleep(0.5)
    colours, lit = pictures.colours(shot), pictures.luma_share(shot, 0.03)
    assert colours > 1000 and lit > 0.02, f"the installed saver does not show the show ({colours} colours, lit share {lit:.3f})"

    # While it runs its file cannot be replaced: the install must say so.
    code = m.install(setup, "/S")
    assert code != 0, "an install while the saver runs reported success"
    assert m.entries() == 1, "a failed install changed the entry"

    wine_display.xdotool("windowfocus", window, check=False)
    time.sleep(0.2)
    since = time.monotonic()
    wine_display.xdotool("key", "Escape")
    code, elapsed = end_within(saver, 5000, since)
    assert code is not None, "the installed saver still runs 5 s after Esc"
    assert code == 0, f"the installed saver ended with code {code} after Esc"

    # The same version again, then a newer one: one entry, the newer file, the record of the
    # saver active before the first install kept, and screen savers still off, as the user
    # has turned them off since.
    m.set(DESKTOP_KEY, "ScreenSaveActive", "0")
    code = m.install(setup, "/S")
    assert code == 0, f"installing {version} again ended with code {code}"
    m.expect_installed(version, win64 / "Glimmerset.scr")
    code = m.install(next_folder / f"Glimmerset-{next_version}-win64-setup.exe", "/S")
    assert code == 0, f"the upgrade to {next_version} ended with code {code}"
    m.expect_installed(next_version, next_folder / "Glimmerset.scr")
    recorded = m.value(RECORD_KEY, "PreviousScreenSaver")
    assert recorded == OTHER, f"after installing again the recorded saver is {recorded!r}, not other.scr"
    m.expect_active_saver(f"SCRNSAVE.EXE={SAVER_PATH} ScreenSaveActive=0", "installed again after the user turned savers off")

    # The product's key may hold more than the installer's record: that stays.
    m.set(PRODUCT_KEY, "Palette", "3")
    m.mark_told()
    m.uninstall_as_windows_does()
    m.expect_removed("after the uninstall", keep_product_key=True)
    m.expect_active_saver(f"SCRNSAVE.EXE={OTHER} ScreenSaveActive=0", "after the uninstall")
    m.expect_told("the uninstall")
    assert m.value(PRODUCT_KEY, "Palette") == "3", f"the uninstall took the rest of {PRODUCT_KEY} with it"
    m.delete(PRODUCT_KEY)


# ---------------------------------------------------------------------------------------------
# choices

OURS = f"SCRNSAVE.EXE={SAVER_PATH} ScreenSaveActive=1"
# name: (saver and ScreenSaveActive before, install switches, the user's choice after the
# install (None: none, "-": no screen saver), switches of an install again after that (None:
# none), expected after the install, after the install again, after the uninstall, which of
# install and uninstall must tell the running programs)
CHOICES = {
    "no saver before": (("-", "-"), ["/S"], None, None, OURS, None,
                        "SCRNSAVE.EXE=- ScreenSaveActive=-", {"install", "uninstall"}),
    "another saver chosen after installing": ((OTHER, "1"), ["/S"], MINE, None, OURS, None,
                                              f"SCRNSAVE.EXE={MINE} ScreenSaveActive=1", {"install"}),
    "/NOACTIVE": ((OTHER, "0"), ["/S", "/NOACTIVE"], None, None, f"SCRNSAVE.EXE={OTHER} ScreenSaveActive=0", None,
                  f"SCRNSAVE.EXE={OTHER} ScreenSaveActive=0", set()),
    "/NOACTIVE, then chosen by hand": ((OTHER, "0"), ["/S", "/NOACTIVE"], SAVER_PATH, None,
                                       f"SCRNSAVE.EXE={OTHER} ScreenSaveActive=0", None,
                                       "SCRNSAVE.EXE=- ScreenSaveActive=0", {"uninstall"}),
    "another saver chosen, then installed again": ((OTHER, "1"), ["/S"], MINE, ["/S"], OURS,
                                                   f"SCRNSAVE.EXE={MINE} ScreenSaveActive=1",
                                                   f"SCRNSAVE.EXE={MINE} ScreenSaveActive=1", {"install"}),
    "no saver chosen, then installed again": ((OTHER, "1"), ["/S"], "-", ["/S"], OURS,
                                              "SCRNSAVE.EXE=- ScreenSaveActive=1",
                                              "SCRNSAVE.EXE=- ScreenSaveActive=1", {"install"}),
}


@pytest.mark.parametrize("name", CHOICES)
def test_choices(name, machine, installers):
    before, switches, choice, again, after_install, after_again, after_uninstall, told = CHOICES[name]
    m, setup = machine, setup_of(installers["win64"], "win64")
    m.set_active_saver(*before)
    m.mark_told()
    code = m.install(setup, *switches)
    assert code == 0, f"{name}: the install ({' '.join(switches)}) ended with code {code}"
    m.expect_active_saver(after_install, f"{name}, installed")
    if "install" in told:
        m.expect_told(f"{name}, installed")
    if choice == "-":
        m.delete(DESKTOP_KEY, "SCRNSAVE.EXE")
    elif choice is not None:
        m.set(DESKTOP_KEY, "SCRNSAVE.EXE", choice)
    if again is not None:
        code = m.install(setup, *again)
        assert code == 0, f"{name}: the install again ({' '.join(again)}) ended with code {code}"
        m.expect_active_saver(after_again, f"{name}, installed again")
    m.mark_told()
    m.uninstall_and_wait(name)
    m.expect_removed(name)
    m.expect_active_saver(after_uninstall, f"{name}, uninstalled")
    if "uninstall" in told:
        m.expect_told(f"{name}, uninstalled")


# ---------------------------------------------------------------------------------------------
# record

@pytest.mark.parametrize("after", ["installed again", "uninstalled"])
def test_earlier_record(after, machine, installers):
    m, setup = machine, setup_of(installers["win64"], "win64")
    m.set_active_saver(OTHER, "0")
    code = m.install(setup, "/S")
    assert code == 0, f"the install ended with code {code}"
    # What an earlier version left: the same values, in the product's key itself.
    recorded = m.value(RECORD_KEY, "PreviousScreenSaver")
    assert recorded is not None, "no record after the install"
    m.delete(RECORD_KEY)
    m.set(PRODUCT_KEY, "PreviousScreenSaver", recorded)
    m.set(PRODUCT_KEY, "PreviousScreenSaveActive", "0")
    m.set(PRODUCT_KEY, "Recorded", "1", kind="REG_DWORD")
    if after == "installed again":
        code = m.install(setup, "/S")
        assert code == 0, f"the install over the earlier version's record ended with code {code}"
        assert m.value(RECORD_KEY, "PreviousScreenSaver") == OTHER, f"the earlier version's record was not moved into {RECORD_KEY}"
        for value in ("PreviousScreenSaver", "PreviousScreenSaveActive", "Recorded"):
            assert m.value(PRODUCT_KEY, value) is None, f"{PRODUCT_KEY} still has {value}"
    m.uninstall_and_wait(after)
    m.expect_removed(after)
    m.expect_active_saver(f"SCRNSAVE.EXE={OTHER} ScreenSaveActive=0", f"{after}, uninstalled")


# ---------------------------------------------------------------------------------------------
# refusal

def test_32_bit_installer_refuses_64_bit_windows(machine, installers, source, artefacts):
    m, win32 = machine, installers["win32"]
    version = build_version(win32)
    original = source / "assets" / "windows" / "installer" / "glimmerset.nsi"
    script = artefacts / "glimmerset.nsi"
    probe = artefacts / f"Glimmerset-{version}-win32-setup.exe"
    # The one change: the 32-bit build's target becomes the 64-bit one.
    text = original.read_text(encoding="utf-8")
    changed, count = re.subn(r"^( *)Target x86-unicode$", r"\1Target amd64-unicode", text, flags=re.MULTILINE)
    assert count == 1, f"the 32-bit target line of {original} was not found"
    script.write_text(changed, encoding="utf-8")
    assert shutil.which("makensis"), "makensis is not installed (tools/setup installs it)"
    run(["makensis", "-V2", "-INPUTCHARSET", "UTF8", f"-DVERSION={version}", "-DARCH=win32",
         f"-DSCR={win32 / 'Glimmerset.scr'}", f"-DICON={source / 'assets' / 'windows' / 'glimmerset.ico'}",
         "-DSITE_URL=https://example.org/", f"-DOUTFILE={probe}", script], timeout=300)
    m.set_active_saver(OTHER, "0")
    code = m.install(probe, "/S")
    assert code == 4, f"the 32-bit installer's script on a 64-bit Windows ended with code {code}, not 4"
    assert not (m.system32 / "Glimmerset.scr").exists(), "it wrote Glimmerset.scr into system32"
    assert not (m.syswow64 / "Glimmerset.scr").exists(), "it wrote Glimmerset.scr into syswow64"
    assert not (m.prefix.path / "drive_c" / "Program Files (x86)" / "Glimmerset").exists() \
        and not m.program_folder.exists(), "it made a Glimmerset folder under Program Files"
    _, entries = m.wine("reg", "query", UNINSTALL_KEY, "/s")
    assert "glimmerset" not in entries.lower(), "it wrote an entry in the list of installed programs"
    assert not m.key_exists(PRODUCT_KEY), f"it wrote {PRODUCT_KEY}"
    m.expect_active_saver(f"SCRNSAVE.EXE={OTHER} ScreenSaveActive=0", "after the refusal")
