"""One tuning, one show: random tunings (support/difftest.py) through every door that must
give the same picture. Every checksum must equal the plain one (the Linux renderer, 1
thread, drawn directly, the words separated by spaces), and every run must end:

  linux  the Linux renderer with 1, 2 and 3 render threads, the window's picture drawn into
         directly and copied (GLIMMERSET_COPIED_SURFACES), the tuning in a file whose words
         are separated by spaces, line feeds, CR-LF, tabs, or line feeds after a byte-order
         mark (marker cli);
  wine   the Windows renderer under Wine, 2 threads, CR-LF as a file written on Windows, in
         the session's prefix (never the one WINEPREFIX names; marker wine);
  page   the page's render mode in headless Chromium (marker web).

Which cases, from the environment (tools/difftest sets it from its options):
  GLIMMERSET_DIFFTEST_SEED (17), _COUNT (6), _CASE (all), _WINE_COUNT (3), _WEB_COUNT (6):
the first _WINE_COUNT and _WEB_COUNT cases go through Wine and the page as well. Each check
is one case through one kind of door; a failure names its seed, its case and the command
that replays it.
"""

import functools
import json
import os
import subprocess

import pytest

from support import difftest
from support.parts import Parts, tail
from support.web import serve


def setting(name, default):
    value = os.environ.get(f"GLIMMERSET_DIFFTEST_{name}", "")
    return int(value) if value else default


SEED = setting("SEED", 17)
COUNT = setting("COUNT", 6)
ONLY = setting("CASE", -1)
INDICES = [ONLY] if ONLY >= 0 else list(range(COUNT))
WINE_INDICES = [i for i in INDICES if i < setting("WINE_COUNT", 3)]
WEB_INDICES = [i for i in INDICES if i < setting("WEB_COUNT", 6)]


def case_ids(indices):
    return [f"case{i}" for i in indices]


@pytest.fixture(scope="module")
def folder(results):
    """The tunings' files, one folder for every door (Wine reads them by a relative name)."""
    path = results / "test_difftest" / f"seed{SEED}"
    path.mkdir(parents=True, exist_ok=True)
    return path


@pytest.fixture(scope="module")
def reference(program, folder):
    """index -> the plain run's checksum (1 thread, direct, spaces); fails for a case whose
    plain run fails."""
    env = dict(os.environ)
    env.pop("GLIMMERSET_COPIED_SURFACES", None)

    @functools.lru_cache(maxsize=None)
    def plain(index):
        case = difftest.case(SEED, index)
        value, reason = difftest.checksum([program, "--checksum", "--threads", "1", "--tuning",
                                           difftest.write_tuning(folder, case, 0), *common(case)], env=env)
        assert value is not None, f"the plain run (1 thread, direct, spaces) failed: {reason}\n{difftest.describe(SEED, case)}"
        return value
    plain.env = env
    return plain


def common(case):
    return ["--size", case["size"], "--frames", str(case["frames"])]


def disagreement(case, door, value, reason, expected):
    """The failure's text for one door, or None when it agrees."""
    if value is None:
        return f"through {door}: {reason}"
    if value != expected:
        return f"through {door}: checksum {value}, the plain run gave {expected}"
    return None


@pytest.mark.cli
@pytest.mark.parametrize("index", INDICES, ids=case_ids(INDICES))
def test_linux_doors(index, reference, program, folder):
    case = difftest.case(SEED, index)
    expected = reference(index)
    failures = []
    for door, threads, copied, separator in difftest.linux_doors(case):
        env = dict(reference.env)
        if copied:
            env["GLIMMERSET_COPIED_SURFACES"] = "1"
        value, reason = difftest.checksum([program, "--checksum", "--threads", threads, "--tuning",
                                           difftest.write_tuning(folder, case, separator), *common(case)], env=env)
        failures.append(disagreement(case, door, value, reason, expected))
    failures = [f for f in failures if f]
    assert not failures, "\n".join(failures) + "\n" + difftest.describe(SEED, case)


@pytest.mark.wine
@pytest.mark.parametrize("index", WINE_INDICES, ids=case_ids(WINE_INDICES))
def test_wine_door(index, reference, wine_prefix, win64, folder):
    case = difftest.case(SEED, index)
    expected = reference(index)
    name = difftest.write_tuning(folder, case, 2).name  # CR-LF, as a file written on Windows
    log = folder / f"wine-case{index}.log"
    argv = [win64 / "glimmerset.exe", "--checksum", "--threads", "2", "--tuning", name, *common(case)]
    code = wine_prefix.run(argv, log, cwd=folder, timeout=300)
    lines = log.read_text(encoding="latin-1").strip().splitlines()
    value = lines[-1].strip() if code == 0 and lines else None
    failure = disagreement(case, "Wine, 2 threads, CRLF", value, f"exit code {code}: {tail(log, 5)}", expected)
    assert failure is None, failure + "\n" + difftest.describe(SEED, case)


@pytest.fixture(scope="module")
def page_checksums(source, folder):
    """index -> the line the page gave for the case (a checksum, or "ERROR reason"), every
    case of the page in one run of tests/web/page_checksums.mjs."""
    site = source / "build-web" / "site"
    if not (site / "index.html").exists():
        pytest.fail(f"no site in {site} (tools/site)")
    cases = [difftest.case(SEED, i) for i in WEB_INDICES]
    listing = [{"tuning": difftest.tuning_text(c["words"], c["index"] % 2), "size": c["size"], "frames": c["frames"]}
               for c in cases]
    path = folder / "page-cases.json"
    path.write_text(json.dumps(listing), encoding="utf-8")
    parts = Parts()
    try:
        address = serve(parts, site, folder / "server.log")
        try:
            done = subprocess.run(["node", source / "tests" / "web" / "page_checksums.mjs", address, path],
                                  capture_output=True, timeout=120 + 60 * len(cases))
            lines = done.stdout.decode("utf-8", "replace").strip().splitlines()
            problem = done.stderr.decode("utf-8", "replace").strip()[-300:]
        except subprocess.TimeoutExpired:
            lines, problem = [], "the page checksums did not end (a hang)"
    finally:
        parts.stop_all()
    answers = {i: (lines[n].strip() if n < len(lines) else "") for n, i in enumerate(WEB_INDICES)}
    answers["problem"] = problem
    return answers


@pytest.mark.web
@pytest.mark.parametrize("index", WEB_INDICES, ids=case_ids(WEB_INDICES))
def test_page_door(index, reference, page_checksums):
    case = difftest.case(SEED, index)
    expected = reference(index)
    line = page_checksums[index]
    door = "the page, %s" % ("LF" if index % 2 else "spaces")
    if not line or line.startswith("ERROR"):
        failure = disagreement(case, door, None, line or page_checksums["problem"] or "no answer from the page", expected)
    else:
        failure = disagreement(case, door, line, "", expected)
    assert failure is None, failure + "\n" + difftest.describe(SEED, case)
