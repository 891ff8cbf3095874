// tunings.test.mjs — one tuning text, one show, through every door of the page: words that
// name no key, the control words in the render mode and in the live show (no tuning may
// hang the page), a pasted tuning, every example printed on the Tunings page and in the
// README and docs/site.md, the render mode's layout, and the checksum script of the differential test.
//
//   GLIMMERSET_SITE      the site's address on a local server (tests/system/test_web.py starts one)
//   GLIMMERSET_RENDERER  the Linux program, for the checksums to compare with
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { decodePng, launch, newPage, sleep } from './chromium.mjs';

const site = process.env.GLIMMERSET_SITE;
const renderer = process.env.GLIMMERSET_RENDERER;
assert.ok(site && renderer, 'GLIMMERSET_SITE and GLIMMERSET_RENDERER must be set (tests/system/test_web.py sets them)');
const here = dirname(fileURLToPath(import.meta.url));
const work = mkdtempSync(join(tmpdir(), 'glimmerset-tunings-'));

let browser, context, page;
let pageHangs = false;  // the tab stopped answering: the next test gets a new one
before(async () => {
  ({ browser, context } = await launch());
  page = await newPage(context);
});
// A browser that does not close in time ends with this process: Playwright ends the
// browsers it started when the process exits.
after(async () => {
  await Promise.race([browser.close(), sleep(8000)]);
  rmSync(work, { recursive: true, force: true });
});

// The value of `promise`, or a failure after `ms` saying `what` did not happen.
async function within(promise, ms, what) {
  let timer;
  const late = new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(what)), ms); });
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}

// Opens `url` in the test tab. A tab that hung in an earlier test (a frozen page cannot
// even be navigated away from) is closed and replaced first, and so is the whole browser
// when it does not close that tab: one hang fails its own test, not every test after it.
async function open(url) {
  if (pageHangs) {
    pageHangs = false;
    try {
      await within(page.close(), 5000, 'the hung tab did not close');
    } catch {
      await Promise.race([browser.close(), sleep(5000)]);
      ({ browser, context } = await launch());
    }
    page = await newPage(context);
  }
  try {
    await within(page.goto(url), 20000, `the page did not load within 20 s: ${url}`);
  } catch (error) {
    pageHangs = true;
    throw error;
  }
}

function address(params = {}) {
  const url = new URL('index.html', site);
  for (const [key, value] of Object.entries(params)) url.searchParams.set(key, value);
  return url.toString();
}

// What the Linux renderer prints for the tuning, given to it as a file of 8-bit text.
let fileCount = 0;
function linuxChecksum(tuning, size, frames) {
  const args = ['--checksum', '--size', size, '--frames', String(frames)];
  if (tuning !== null) {
    const file = join(work, `tuning-${++fileCount}.txt`);
    writeFileSync(file, tuning, 'latin1');
    args.push('--tuning', file);
  }
  const checksum = execFileSync(renderer, args, { encoding: 'utf8' }).trim();
  assert.match(checksum, /^[0-9a-f]{16}$/);
  return checksum;
}

const pageState = `(() => {
  const n = document.getElementById('notice');
  return { show: document.body.dataset.show, run: Number(document.body.dataset.run || 0),
           notice: n.hidden ? '' : n.textContent, checksum: document.getElementById('checksum').textContent,
           progress: document.getElementById('progress').textContent };
})()`;

// The page's state, or a failure when it does not answer within `ms` (a frozen tab).
async function answer(ms = 3000) {
  try {
    return await within(page.evaluate(pageState), ms, `the page did not answer within ${ms} ms: it hangs`);
  } catch (error) {
    pageHangs = true;
    throw error;
  }
}

// Polls the page (each poll must be answered at once) until `done(state)`; the last state.
async function watch(done, timeoutMs, what) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const state = await answer();
    if (done(state)) return state;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(state)}; problems: ${page.problems.join(' | ')}`);
    await sleep(150);
  }
}

async function renderInPage(tuning, size, frames) {
  const params = { size, frames: String(frames) };
  if (tuning !== null) params.tuning = tuning;
  await open(address(params));
  return watch((s) => s.show === 'rendered' || s.show === 'failed', 60000, 'the render');
}

function litShow(png) {
  const { width, height, rgba } = decodePng(png);
  let lit = 0;
  for (let i = 0; i < width * height; ++i) if (Math.max(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]) >= 60) ++lit;
  return lit / (width * height);
}

describe('the render mode gives the Linux renderer\'s checksum', () => {
  const cases = [
    { name: 'a word that names no key, skipped at one frame', tuning: 'randomSEED 13 G G J 30 En \\ 40 K pd 10 Pd',
      size: '320x240', frames: 150, notice: /^words that name no key are skipped, a frame each: '\\' \(bslash\?\)$/ },
    { name: 'HIDE and SHOW', tuning: 'randomSEED 7 5 HIDE 40 SHOW K 20 En', size: '256x160', frames: 150 },
    { name: 'REPEAT, which ends the run', tuning: 'randomSEED 7 5 G REPEAT', size: '256x160', frames: 150, ended: true },
    { name: 'EXIT, which ends the run', tuning: 'randomSEED 7 5 K EXIT', size: '256x160', frames: 150, ended: true },
    { name: 'a stretch hidden to the end', tuning: 'randomSEED 7 5 HIDE 500', size: '256x160', frames: 150 },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const expected = linuxChecksum(c.tuning, c.size, c.frames);
      const state = await renderInPage(c.tuning, c.size, c.frames);
      assert.equal(state.show, 'rendered', state.notice);
      assert.equal(state.checksum, expected);
      if (c.notice) assert.match(state.notice, c.notice);
      else assert.equal(state.notice, '');
      if (c.ended) assert.match(state.progress, new RegExp(`^The tuning ended the run after \\d+ of ${c.frames} frames`));
      else assert.match(state.progress, new RegExp(`^${c.frames} frames at`));
      assert.deepEqual(page.problems, []);
    });
  }

  test('the address is read as a tuning file is: a byte-order mark, line feeds and tabs', async () => {
    const expected = linuxChecksum('randomSEED 21 G G En 30 En', '256x160', 120);
    const state = await renderInPage('\uFEFFrandomSEED 21\nG\tG\r\nEn\n30 En\n', '256x160', 120);
    assert.equal(state.checksum, expected);
    assert.equal(state.notice, '');
  });
});

describe('the live show goes on through the control words, and the page answers all along', () => {
  test('HIDE … SHOW: the wait screen, then the show again', async () => {
    await open(address({ tuning: 'randomSEED 7 5 HIDE 150 SHOW K' }));
    await watch((s) => s.show === 'live', 20000, 'the live show');
    const end = Date.now() + 5000;
    while (Date.now() < end) {
      await answer(2000);
      await sleep(250);
    }
    const state = await answer();
    assert.equal(state.show, 'live');
    assert.equal(state.notice, '');
    assert.ok(litShow(await page.screenshot()) > 0.01, 'the show is drawn again');
    assert.deepEqual(page.problems, []);
  });

  test('REPEAT: the same tuning again, in place', async () => {
    await open(address({ tuning: 'randomSEED 7 5 REPEAT' }));
    const state = await watch((s) => s.run >= 3, 30000, 'the third run');
    assert.equal(state.show, 'live');
    assert.deepEqual(page.problems, []);
  });

  test('EXIT after a short run: the show stops, and says so', async () => {
    await open(address({ tuning: 'randomSEED 7 5 EXIT' }));
    const state = await watch((s) => s.show === 'stopped', 20000, 'the stop');
    assert.match(state.notice, /^The show stopped\. Reload the page to start it again\.$/);
    await sleep(500);
    assert.equal((await answer()).show, 'stopped');
    assert.deepEqual(page.problems, []);
  });

  test('EXIT after a longer run: the show starts again', async () => {
    await open(address({ tuning: 'randomSEED 7 80 EXIT' }));
    const state = await watch((s) => s.run >= 2, 30000, 'the second run');
    assert.equal(state.show, 'live');
    assert.match(state.notice, /^The show ended, and starts again/);
    assert.deepEqual(page.problems, []);
  });
});

test('a pasted tuning is read once, as the address is: only the program\'s name is taken out', async () => {
  await open(address());
  await watch((s) => s.show === 'live', 20000, 'the live show');
  const pasted = '\uFEFFglimmerset\r\nrandomSEED 7\nK\t30 k\n';
  await page.evaluate(`(() => {
    const data = new DataTransfer();
    data.setData('text/plain', ${JSON.stringify(pasted)});
    document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  })()`);
  await sleep(500);
  await watch((s) => s.show === 'live', 20000, 'the pasted tuning');
  const tuning = await page.evaluate("new URLSearchParams(location.search).get('tuning')");
  assert.equal(tuning, '\uFEFF\r\nrandomSEED 7\nK\t30 k\n');
  assert.equal((await answer()).notice, '', 'every word is a key name or a number');
  assert.deepEqual(page.problems, []);
});

// --- the examples, as printed ----------------------------------------------------------

const entities = (html) => html.replace(/<[^>]+>/g, '').replace(/&amp;/g, '&').replace(/&lt;/g, '<').replace(/&gt;/g, '>');

// The words of a tuning after its header, paired: a press with the release of its key that
// follows it, or a release (a command) on its own. Numbers are waits.
function keyUnits(words) {
  let i = 0;
  for (const field of ['nameIS', 'musicIS', 'randomSEED']) if (words[i] === field) i += 2;
  const units = [];
  const used = new Set();
  for (let j = i; j < words.length; ++j) {
    if (used.has(j) || /^[-+.\d]/.test(words[j])) continue;
    const w = words[j];
    const release = w.length > 0 && w === w.toLowerCase()
      ? words.findIndex((r, k) => k > j && !used.has(k) && (r === w.toUpperCase() || r === w[0].toUpperCase() + w.slice(1)))
      : -1;
    units.push(release > 0 ? [j, release] : [j]);
    used.add(j);
    if (release > 0) used.add(release);
  }
  return units;
}

function framesFor(words) {
  return words.reduce((n, w) => n + (/^\d+$/.test(w) ? Number(w) : 1), 0) + 60;
}

const tuningsPage = await (await fetch(new URL('tunings.html', site))).text();

describe('every example on the site and in the documents does what its text says', () => {
  const examples = [];
  for (const [, href, text] of tuningsPage.matchAll(/<li><a href="(index\.html\?[^"]+)">([^<]+)<\/a>/g)) {
    examples.push({ where: 'Tunings page', href: entities(href), printed: entities(text) });
  }
  // The README and the site's own document in the tree (docs/site.md), where the addresses are.
  const documents = ['README.md', join('docs', 'site.md')]
    .map((name) => readFileSync(join(here, '..', '..', name), 'utf8')).join('\n');
  for (const [, href] of documents.matchAll(/`(index\.html\?tuning=[^`…]+)`/g)) {
    examples.push({ where: 'docs', href, printed: new URLSearchParams(href.split('?')[1]).get('tuning') });
  }
  const renderLink = /<a href="(index\.html\?tuning=[^"]+&amp;size=[^"]+)">/.exec(tuningsPage);

  test('the pages hold the examples', () => {
    assert.ok(examples.filter((e) => e.where === 'Tunings page').length >= 5, 'the Tunings page examples');
    assert.ok(examples.some((e) => e.where === 'docs'), 'the examples of README.md and docs/site.md');
    assert.ok(renderLink, 'the render example');
  });

  for (const e of examples) {
    test(`${e.where}: ${e.printed}`, async () => {
      const tuning = new URLSearchParams(e.href.split('?')[1]).get('tuning');
      assert.equal(tuning, e.printed, 'the link plays the tuning it shows');
      const words = tuning.split(' ');

      // Live, as the link opens it: every word plays, nothing to say.
      await open(new URL(e.href, site).toString());
      const live = await watch((s) => s.show === 'live', 20000, 'the live show');
      assert.equal(live.notice, '');

      // Rendered, the same as on Linux.
      const frames = framesFor(words);
      const expected = linuxChecksum(tuning, '256x160', frames);
      const state = await renderInPage(tuning, '256x160', frames);
      assert.equal(state.checksum, expected);
      assert.equal(state.notice, '');

      // Each key in it changes the show: without it (a wait of a frame instead, so that
      // the rest keeps its time) the picture differs.
      for (const unit of keyUnits(words)) {
        const without = words.map((w, i) => (unit.includes(i) ? '1' : w)).join(' ');
        assert.notEqual(linuxChecksum(without, '256x160', frames), expected,
          `${unit.map((i) => words[i]).join(' … ')} does nothing in ${tuning}`);
      }
      assert.deepEqual(page.problems, []);
    });
  }

  test('the Tunings page\'s render example: the checksum of glimmerset --checksum', async () => {
    const href = entities(renderLink[1]);
    const params = new URLSearchParams(href.split('?')[1]);
    const expected = linuxChecksum(params.get('tuning'), params.get('size'), Number(params.get('frames')));
    await open(new URL(href, site).toString());
    const state = await watch((s) => s.show === 'rendered' || s.show === 'failed', 60000, 'the render');
    assert.equal(state.checksum, expected);
    assert.equal(state.notice, '');
  });
});

test('the render mode\'s boxes leave the picture it rendered in view', async () => {
  for (const size of ['1024x768', '320x240', '300x1500']) {
    const state = await renderInPage('randomSEED 7 K kaleido', size, 20);
    assert.equal(state.show, 'rendered');
    assert.notEqual(state.notice, '', 'the notice shows too');
    const boxes = await page.evaluate(`Object.fromEntries(['show', 'bar', 'progress', 'render-result', 'notice']
      .map((id) => { const r = document.getElementById(id).getBoundingClientRect(); return [id, [r.left, r.top, r.right, r.bottom]]; }))`);
    const [left, top, right, bottom] = boxes.show;
    const [viewWidth, viewHeight] = await page.evaluate('[innerWidth, innerHeight]');
    assert.ok(left >= 0 && top >= 0 && right <= viewWidth && bottom <= viewHeight, `${size}: the picture is in view: ${boxes.show}`);
    assert.ok(right - left > 50 && bottom - top > 50, `${size}: the picture is shown`);
    const [w, h] = size.split('x').map(Number);
    assert.ok(Math.abs((right - left) / (bottom - top) - w / h) < 0.02, `${size}: not stretched`);
    for (const id of ['bar', 'progress', 'render-result', 'notice']) {
      const [l, t, r, b] = boxes[id];
      const overlap = Math.max(0, Math.min(r, right) - Math.max(l, left)) * Math.max(0, Math.min(b, bottom) - Math.max(t, top));
      assert.equal(overlap, 0, `${size}: #${id} covers the picture: ${boxes[id]} over ${boxes.show}`);
    }
  }
});

test('page_checksums.mjs prints the page\'s checksum per case, or ERROR and why', async () => {
  const cases = [
    { tuning: 'randomSEED 13 G G J 30 En \\ 40 K pd 10 Pd', size: '320x240', frames: 150 },
    { tuning: 'randomSEED 7\n5 HIDE 20 SHOW\tREPEAT', size: '200x120', frames: 90 },
    { tuning: null, size: '160x100', frames: 30 },
    { size: '160x100' },
    { tuning: 'randomSEED 7 K', size: '1024x768', frames: 20000 },
  ];
  const list = join(work, 'cases.json');
  writeFileSync(list, JSON.stringify(cases));
  const output = await new Promise((resolve, reject) => {
    execFile('node', [join(here, 'page_checksums.mjs'), site, list, '--timeout', '4'], { timeout: 90000 },
      (error, stdout) => (error ? reject(error) : resolve(stdout)));
  });
  const lines = output.trimEnd().split('\n');
  assert.equal(lines.length, cases.length, output);
  assert.equal(lines[0], linuxChecksum(cases[0].tuning, cases[0].size, cases[0].frames));
  assert.equal(lines[1], linuxChecksum('randomSEED 7 5 HIDE 20 SHOW REPEAT', cases[1].size, cases[1].frames));
  assert.equal(lines[2], linuxChecksum(null, cases[2].size, cases[2].frames));
  assert.match(lines[3], /^ERROR frames is not a whole number$/);
  assert.match(lines[4], /^ERROR no checksum within 4 s; the page says: Rendering: frame \d+ of 20000/);
});
