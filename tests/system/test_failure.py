"""How the real program fails, through the optimised build:
  - a tuning file that is no tuning (a picture, a program, random bytes) is refused with
    one line and code 2, and one that cannot be read says why (missing, a folder);
  - the words a tuning skips are each named once on stderr with the key meant, and the show
    plays as it would without the lines (the same checksum);
  - out of memory under `ulimit -v` is one line and code 1, never an abort: --checksum,
    --render and --record of a 16384 x 16384 frame (no file left behind), and the
    XScreenSaver hack on a 4096 x 4096 Xvfb.
AddressSanitizer builds reserve far more address space than any such limit leaves: the
program must come from an optimised build (build/, not build-asan/).
"""

import os
import random

import pytest

from support import program as prog

RUN = ["--checksum", "--size", "64x48", "--frames", "3"]


@pytest.fixture(scope="module")
def optimised(program):
    if b"__asan_init" in program.read_bytes():
        pytest.fail(f"{program} is built with AddressSanitizer: use the optimised build")
    return program


@pytest.fixture
def work(artefacts):
    folder = artefacts / "work"
    folder.mkdir()
    return folder


def control_bytes(count):
    """Random bytes without a zero byte are text by the rule only if they are not mostly
    control bytes: these are (every byte from 1 to 31)."""
    made = bytearray()
    while len(made) < count:
        made += bytes(b if b < 0x20 else min(b - 0x1f, 0x1f) for b in os.urandom(4096) if b)
    return bytes(made[:count])


NO_TUNING = {
    "cloud.png": lambda: b"\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10",
    "/bin/true": None,
    "random.bin": lambda: random.randbytes(5120),
    "controls.bin": lambda: control_bytes(5120),
}


@pytest.mark.cli
@pytest.mark.parametrize("name", list(NO_TUNING))
def test_a_file_that_is_no_tuning_is_refused(optimised, work, name):
    if NO_TUNING[name]:
        (work / name).write_bytes(NO_TUNING[name]())
    outcome = prog.run([optimised, *RUN, "--tuning", name], code=2, cwd=work)
    assert outcome.stderr.decode() == (f"glimmerset: tuning file '{name}' is not text "
                                       "(a tuning is words and numbers)\n")
    assert outcome.stdout == b"", "a checksum was printed"


UNREADABLE = [
    ("missing.txt", "glimmerset: cannot read tuning file 'missing.txt': No such file or directory\n"),
    ("folder", "glimmerset: cannot read tuning file 'folder': Is a directory\n"),
]


@pytest.mark.cli
@pytest.mark.parametrize("name, says", UNREADABLE, ids=[n for n, _ in UNREADABLE])
def test_a_tuning_that_cannot_be_read_says_why(optimised, work, name, says):
    (work / "folder").mkdir()
    outcome = prog.run([optimised, *RUN, "--tuning", name], code=2, cwd=work)
    assert outcome.stderr.decode() == says


@pytest.mark.cli
def test_each_word_naming_no_key_is_named_once_and_the_show_plays_on(optimised, work):
    (work / "typos.txt").write_text("randomSEED 7 K\nEnter \\ bogusword 20 Enter\n")
    show = ["--checksum", "--size", "160x120", "--frames", "40", "--tuning"]
    typos = prog.run([optimised, *show, "typos.txt"], cwd=work)
    assert typos.stderr.decode() == (
        "glimmerset: tuning file 'typos.txt': 'Enter' (enter?) names no key, skipped\n"
        "glimmerset: tuning file 'typos.txt': '\\' (bslash?) names no key, skipped\n"
        "glimmerset: tuning file 'typos.txt': 'bogusword' names no key, skipped\n")
    # The same show as the same frames spent on words that are skipped without a remark:
    # the lines change nothing of what plays.
    (work / "quiet.txt").write_text("randomSEED 7 K\nzz zz zz 20 zz\n")
    quiet = prog.run([optimised, *show, "quiet.txt"], cwd=work)
    assert typos.stdout == quiet.stdout, "the tuning with typos played another show"


def under_address_limit(kilobytes, argv):
    return ["bash", "-c", f'ulimit -v {kilobytes} && exec "$@"', "-", *map(str, argv)]


@pytest.mark.cli
@pytest.mark.parametrize("output", [["--checksum"], ["--render", "big.png"], ["--record", "big.y4m"]],
                         ids=["checksum", "render", "record"])
def test_out_of_memory_is_one_line_and_leaves_no_file(optimised, work, output):
    outcome = prog.run(under_address_limit(800000, [optimised, *output, "--size", "16384x16384",
                                                    "--frames", "2"]), code=1, cwd=work)
    assert outcome.stderr.decode() == "glimmerset: not enough memory for a 16384 × 16384 frame\n"
    left = [p.name for p in work.iterdir() if "big" in p.name or p.name.startswith("core")]
    assert not left, f"out of memory left files behind: {left}"


@pytest.mark.x11
def test_out_of_memory_in_the_hack_is_one_line(optimised, x_server):
    server = x_server("4096x4096")
    # One render thread: the limit is about the frame, not about the threads' stacks.
    outcome = prog.run(under_address_limit(100000, [optimised, "--root", "--threads", "1"]),
                       code=1, env=server.env(), timeout=20)
    assert outcome.stderr.decode() == "glimmerset: not enough memory for a 4096 × 4096 frame\n"

