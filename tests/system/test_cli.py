"""The Linux program's command line as a user meets it, through the real binary, without a
display:
  - words that are no option are refused with one line and code 2, in every mode;
  - a tuning's EXIT says after how many frame steps the run ended;
  - a tuning that leaves its seed to the clock renders a different show every run;
  - the progress bar in a pseudo-terminal: its times, where it shows, and every message
    (an error, the end of a tuning, Ctrl+C) on a line of its own;
  - the small words: a name of the other kind, no DISPLAY, no XDG_RUNTIME_DIR.
"""

import os
import re
import resource
import signal

import pytest

from support import program as prog
from support.terminal import run_in_terminal, screen

pytestmark = pytest.mark.cli


@pytest.fixture
def work(artefacts):
    """An empty folder the program runs in (a refused render must leave it empty)."""
    folder = artefacts / "work"
    folder.mkdir()
    return folder


def tuning(folder, text, name="tuning.txt"):
    path = folder / name
    path.write_text(text)
    return path


def stderr_of(outcome):
    return outcome.stderr.decode("utf-8", "replace")


def checksum(program, *args):
    return prog.run([program, "--checksum", *args]).stdout.decode().strip()


STRAY_WORDS = [
    (["kaleido.txt"], "unknown argument 'kaleido.txt' (did you mean --tuning kaleido.txt?)"),
    (["--window", "kaleido.txt"], "unknown argument 'kaleido.txt' (did you mean --tuning kaleido.txt?)"),
    (["-window"], "unknown option '-window' (did you mean --window?)"),
    (["--render", "a.png", "--size", "100x100", "--frames", "10", "extra"],
     "unknown argument 'extra' (try --help)"),
    (["--checksum", "--size", "100x100", "--frames", "10", "/s"],
     "--checksum does not go with /s (the screen saver's arguments start a window)"),
    (["/s", "--window"], "unexpected argument '--window' after /s (options come before /s)"),
    (["--root", "stray"], "unknown argument 'stray' (try --help)"),
]


@pytest.mark.parametrize("args, says", STRAY_WORDS, ids=[" ".join(a) for a, _ in STRAY_WORDS])
def test_a_stray_word_is_refused_with_one_line_naming_it(program, work, args, says):
    outcome = prog.run([program, *args], code=2, cwd=work)
    assert stderr_of(outcome) == f"glimmerset: {says}\n"
    assert outcome.stdout == b""
    assert os.listdir(work) == [], "a refused run wrote a file"


def test_h_is_the_help(program):
    outcome = prog.run([program, "-h"], stderr_empty=True)
    assert outcome.stdout.decode().startswith("usage: glimmerset"), outcome.stdout


def test_a_tunings_exit_says_after_how_many_frame_steps(program, work):
    ending = tuning(work, "randomSEED 7 K 40 EXIT")
    video = work / "show.y4m"
    outcome = prog.run([program, "--record", video, "--size", "64x48", "--frames", "300",
                        "--tuning", ending])
    frames = video.read_bytes().count(b"FRAME")
    assert stderr_of(outcome) == ("glimmerset: the tuning ended the run after 41 of 300 frame "
                                  f"steps; {frames} frames recorded\n")
    outcome = prog.run([program, "--checksum", "--size", "64x48", "--frames", "300",
                        "--tuning", ending])
    assert stderr_of(outcome) == "glimmerset: the tuning ended the run after 41 of 300 frame steps\n"
    # A run that gets all its steps says nothing.
    prog.run([program, "--checksum", "--size", "64x48", "--frames", "30", "--tuning", ending],
             stderr_empty=True)


SIZE = ["--size", "64x48", "--frames", "20"]


@pytest.mark.parametrize("text", ["randomSEED -1 K", "K 10"])
def test_a_seed_left_to_the_clock_differs_every_run_and_a_given_one_never(program, work, text):
    clocked = tuning(work, text)
    runs = {checksum(program, *SIZE, "--tuning", clocked) for _ in range(3)}
    assert len(runs) > 1, f"three runs of '{text}' drew one picture"
    fixed = {checksum(program, *SIZE, "--tuning", clocked, "--seed", "5") for _ in range(2)}
    assert len(fixed) == 1, f"--seed 5 drew different pictures: {fixed}"


def test_a_seed_in_the_tuning_or_the_built_in_one_draws_one_picture(program, work):
    seeded = tuning(work, "randomSEED 7 K")
    assert len({checksum(program, *SIZE, "--tuning", seeded) for _ in range(2)}) == 1
    assert len({checksum(program, *SIZE) for _ in range(2)}) == 1, \
        "the built-in tuning has its own seed"


def test_a_long_run_on_a_terminal_shows_its_time_and_ends_with_its_line(program, work):
    code, text = run_in_terminal([program, "--render", work / "a.png", "--size", "64x48",
                                  "--frames", "400"])
    assert code == 0, text
    assert text.count("\rrendering [") > 10, f"the bar is not redrawn in place: {text!r}"
    lines = screen(text)
    assert re.match(r"^rendering \[#+\] 400/400  \d+:\d\d taken$", lines[-1]), lines
    assert len(lines) == 1, text


def test_no_bar_for_a_short_run_nor_into_a_pipe(program):
    code, text = run_in_terminal([program, "--checksum", "--size", "64x48", "--frames", "199"])
    assert (code, text) == (0, "")
    prog.run([program, "--checksum", "--size", "64x48", "--frames", "400"], stderr_empty=True)


def assert_own_line(text, message):
    """Every message stands on a line of its own, and no half-drawn bar follows it."""
    lines = screen(text)
    said = [line for line in lines if "glimmerset:" in line]
    assert said, f"no message in {text!r}"
    for line in said:
        assert line.startswith(message), f"glued onto the bar: {line!r}"
    assert not any(line.startswith("rendering") and not line.endswith("taken")
                   for line in lines[-1:]), f"a half-drawn bar after the message: {lines!r}"


def limit_file_size():
    # 200 kB: the recording fails after a few frames.
    resource.setrlimit(resource.RLIMIT_FSIZE, (200 * 1024, 200 * 1024))


def test_an_error_takes_the_bars_line(program, work):
    code, text = run_in_terminal([program, "--record", work / "show.y4m", "--size", "64x48",
                                  "--frames", "2000"], preexec_fn=limit_file_size)
    assert code == 1, text
    assert "\rrendering [" in text
    assert_own_line(text, "glimmerset: cannot write")


def test_the_end_of_a_tuning_takes_the_bars_line(program, work):
    ending = tuning(work, "randomSEED 7 K 300 EXIT")
    code, text = run_in_terminal([program, "--checksum", "--size", "64x48", "--frames", "1000",
                                  "--tuning", ending])
    assert code == 0, text
    assert "\rrendering [" in text
    assert_own_line(text, "glimmerset: the tuning ended the run after 301 of 1000 frame steps")


def test_ctrl_c_takes_the_bars_line(program, work):
    sent = []

    def interrupt(process, so_far):
        if not sent and b"\rrendering [" in so_far:
            process.send_signal(signal.SIGINT)
            sent.append(True)

    code, text = run_in_terminal([program, "--render", work / "a.png", "--size", "320x240",
                                  "--frames", "100000"], on_output=interrupt)
    assert sent, f"no bar came to interrupt: {text!r}"
    assert code == -signal.SIGINT, text
    assert_own_line(text, "glimmerset: stopped by SIGINT")


def test_a_name_of_the_other_kind_is_warned_about_and_written(program, work):
    video = work / "a.png"
    outcome = prog.run([program, "--record", video, "--size", "64x48", "--frames", "3"])
    assert stderr_of(outcome) == (f"glimmerset: warning: '{video}' will hold a YUV4MPEG2 video, "
                                  "whatever its name says (--render writes the picture)\n")
    assert video.read_bytes()[:10] == b"YUV4MPEG2 "
    picture = work / "a.y4m"
    outcome = prog.run([program, "--render", picture, "--size", "64x48", "--frames", "3"])
    assert "will hold a PNG picture" in stderr_of(outcome)
    assert picture.read_bytes()[:4] == b"\x89PNG"


NO_DISPLAY = [
    ("--window", "glimmerset: cannot open a window: no display is set (DISPLAY is empty); "
                 "--render draws without one\n"),
    ("--root", "glimmerset: cannot open an X display: DISPLAY is not set (the hack draws into "
               "an X window; --wayland-saver is the saver of a Wayland session)\n"),
]


@pytest.mark.parametrize("mode, says", NO_DISPLAY, ids=[m for m, _ in NO_DISPLAY])
def test_no_display_is_said_once_and_plainly(program, mode, says):
    env = {k: v for k, v in os.environ.items() if k not in
           ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "XSCREENSAVER_WINDOW", "SDL_VIDEODRIVER")}
    outcome = prog.run([program, mode], code=2, env=env)
    assert stderr_of(outcome) == says
