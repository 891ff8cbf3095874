"""The renderer's output files under attack and under signals, with the real program:
  - another user keeps swapping a name in a shared sticky folder (as /tmp is) between a link
    to a victim's file and a plain file of their own, mode 0666, while the name is rendered
    again and again, as root and as an ordinary user: the victim's file, its mode, owner and
    folder never change (this needs root, to be three users; skipped otherwise, said so);
  - a recording ended by SIGUSR1 or SIGKILL leaves no temporary and the earlier file as it
    was; under nohup, a SIGHUP leaves the recording running.
"""

import hashlib
import os
import re
import signal
import subprocess
import sys
from pathlib import Path

import pytest

from support import program as prog
from support.parts import PartFailed

pytestmark = pytest.mark.cli

SWAP_NAMES = Path(__file__).parent / "helpers" / "cli" / "swap_names.py"
ATTACKER = 65534
RENDERS = int(os.environ.get("GLIMMERSET_OUTPUT_RENDERS", "2000"))  # per user


def as_user(uid):
    return ["setpriv", f"--reuid={uid}", f"--regid={uid}", "--clear-groups"]


def state_of(path):
    """The state of a file as these checks compare it: content digest, mode, owner, links."""
    facts = os.lstat(path)
    return (hashlib.sha256(Path(path).read_bytes()).hexdigest(), oct(facts.st_mode & 0o7777),
            f"{facts.st_uid}:{facts.st_gid}", facts.st_nlink)


def temporaries(folder):
    return [p.name for p in Path(folder).iterdir() if p.name.startswith(".glimmerset-")]


@pytest.mark.skipif(os.geteuid() != 0, reason="the swapping attack needs root to be three users")
@pytest.mark.parametrize("victim", [0, 65533], ids=["root", "uid65533"])
def test_a_swapping_name_never_reaches_the_victims_file(program, artefacts, parts, victim):
    artefacts.chmod(0o755)
    shared = artefacts / "shared"
    shared.mkdir()
    shared.chmod(0o1777)
    home = artefacts / f"home-{victim}"
    home.mkdir(mode=0o700)
    profile = home / ".profile"
    profile.write_text("export PATH=/usr/bin:/bin\n")
    profile.chmod(0o600)
    for path in (home, profile):
        os.chown(path, victim, victim)
    before = state_of(profile)

    attacker = parts.start("the attacker", [*as_user(ATTACKER), sys.executable, SWAP_NAMES,
                                            shared, profile], artefacts / "attacker.log")
    attacker.wait_ready(lambda: (shared / "other").exists(), 5, "the attacker's own file")
    render = [*(as_user(victim) if victim else []), program, "--render", shared / "NAME.png",
              "--size", "16x16", "--frames", "1"]
    written = sum(prog.run(render, code=None, cwd=artefacts).code == 0 for _ in range(RENDERS))
    attacker.check_running("during the renders")
    attacker.stop()

    assert state_of(profile) == before, f"as user {victim}: the victim's file changed"
    assert sorted(os.listdir(home)) == [".profile"], \
        f"as user {victim}: files appeared beside the victim's"
    assert not temporaries(shared), f"as user {victim}: a temporary was left in {shared}"
    print(f"as user {victim}: {RENDERS} renders against the swapping name ({written} written)")


def start_recording(parts, program, folder, wrapper=()):
    part = parts.start("the recording", [*wrapper, program, "--render", folder / "still.png",
                                         "--record", folder / "show.y4m", "--size", "64x48",
                                         "--frames", "100000"],
                       folder / "record.log", cwd=folder, stdin=subprocess.DEVNULL)
    # Under way: the program holds its unfinished file, a nameless one in the folder.
    fds = Path(f"/proc/{part.pid}/fd")
    part.wait_ready(lambda: any(re.fullmatch(re.escape(str(folder)) + r"/#\d+ \(deleted\)",
                                             os.readlink(fd)) for fd in fds.iterdir()),
                    10, "the recording's unfinished file")
    return part


@pytest.mark.parametrize("number", [signal.SIGUSR1, signal.SIGKILL], ids=["SIGUSR1", "SIGKILL"])
def test_a_signal_leaves_the_earlier_file_and_no_temporary(program, artefacts, parts, number):
    (artefacts / "show.y4m").write_text("earlier\n")
    recording = start_recording(parts, program, artefacts)
    recording.check_running("before the signal")
    recording.signal(number)
    code = recording.wait(20)
    assert code == -number, f"{number.name}: ended with {code}, not killed by the signal"
    assert (artefacts / "show.y4m").read_text() == "earlier\n", f"{number.name}: the earlier file changed"
    assert not temporaries(artefacts), f"{number.name}: a temporary was left"
    if number != signal.SIGKILL:
        said = recording.log.read_text().splitlines()
        assert f"glimmerset: stopped by {number.name}; the unfinished file was removed" in said, said


def test_under_nohup_a_hangup_leaves_the_recording_running(program, artefacts, parts):
    recording = start_recording(parts, program, artefacts, wrapper=["nohup"])
    recording.signal(signal.SIGHUP)
    if recording.wait(1) is not None:
        raise PartFailed(f"under nohup, SIGHUP ended the recording: {recording.log.read_text()}")
    recording.signal(signal.SIGTERM)
    code = recording.wait(20)
    assert code == -signal.SIGTERM, f"SIGTERM after the SIGHUP: ended with {code}"
