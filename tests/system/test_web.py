"""The site (tools/site, build-web/site) in a real browser: Debian's headless Chromium driven
by playwright-core through the browser tests of tests/web, which Node's own test runner runs
(tools/setup installs the npm packages of tests/web/package-lock.json). The site is served
once for the module by a static file server on 127.0.0.1; each test file of tests/web is one
check here, its output in the check's artefacts. The page's render mode is compared with the
Linux renderer (build/glimmerset). The app's own tests (app.test.mjs) serve copies of the
site themselves, to cut the network and to put a new build in place.
"""

import os
import shutil
import subprocess
from pathlib import Path

import pytest

from support.parts import Parts, tail
from support.web import serve

pytestmark = pytest.mark.web

# The browser tests, one check per file.
WEB_TESTS = sorted(p.name for p in (Path(__file__).resolve().parents[1] / "web").glob("*.test.mjs"))


@pytest.fixture(scope="module")
def site(source):
    folder = source / "build-web" / "site"
    if not ((folder / "index.html").exists() and (folder / "glimmerset.wasm").exists()):
        pytest.fail(f"no site in {folder} (run tools/site)")
    if not shutil.which("chromium"):
        pytest.fail("chromium is not installed (tools/setup installs it)")
    if not (source / "tests" / "web" / "node_modules" / "playwright-core").is_dir():
        pytest.fail("playwright-core is not installed (tools/setup installs it)")
    return folder


@pytest.fixture(scope="module")
def site_address(site, results):
    parts = Parts()
    try:
        yield serve(parts, site, results / "test_web" / "server.log")
    finally:
        parts.stop_all()


@pytest.mark.parametrize("test_file", WEB_TESTS)
def test_in_chromium(test_file, site, site_address, program, source, artefacts):
    log = artefacts / "node.log"
    env = dict(os.environ, GLIMMERSET_SITE=site_address, GLIMMERSET_SITE_DIR=str(site),
               GLIMMERSET_RENDERER=str(program))
    with open(log, "wb") as out:
        try:
            code = subprocess.run(["node", "--test", "--test-concurrency=1", source / "tests" / "web" / test_file],
                                  env=env, cwd=artefacts, stdout=out, stderr=subprocess.STDOUT,
                                  timeout=900).returncode
        except subprocess.TimeoutExpired:
            raise AssertionError(f"node --test {test_file} did not end within 900 s; {log} ends:\n{tail(log, 40)}")
    failing = [line for line in log.read_text(errors="replace").splitlines() if line.lstrip().startswith("not ok")]
    assert code == 0, (f"node --test {test_file} ended with code {code}; failing: {failing}\n"
                       f"{log} ends:\n{tail(log, 60)}")
