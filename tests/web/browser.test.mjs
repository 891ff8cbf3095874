// browser.test.mjs — the site in a real browser (headless Chromium): the live show (with
// its start hints), the render mode against the Linux renderer (without), keys, bad
// addresses, and a battery that is not charging. The tunings' own doors (control words, pasting, the examples, the checksum
// script) are in tunings.test.mjs.
//
//   GLIMMERSET_SITE      the site's address on a local server (tests/system/test_web.py starts one)
//   GLIMMERSET_RENDERER  the Linux program, for the checksums to compare with
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { decodePng, launch, newPage, sleep, waitFor } from './chromium.mjs';

const site = process.env.GLIMMERSET_SITE;
const renderer = process.env.GLIMMERSET_RENDERER;
assert.ok(site && renderer, 'GLIMMERSET_SITE and GLIMMERSET_RENDERER must be set (tests/system/test_web.py sets them)');

let browser, context, page;
before(async () => {
  ({ browser, context } = await launch());
  page = await newPage(context);
});
after(async () => { await browser.close(); });

function address(params = {}) {
  const url = new URL('index.html', site);
  for (const [key, value] of Object.entries(params)) url.searchParams.set(key, value);
  return url.toString();
}

// What a screenshot of the show holds: how many colours, how much of it is lit, and the
// mean share of red, green and blue in its lit pixels (the palette's signature).
function looks(png) {
  const { width, height, rgba } = decodePng(png);
  const colours = new Set();
  let lit = 0;
  const share = [0, 0, 0];
  for (let i = 0; i < width * height; ++i) {
    const r = rgba[i * 4], g = rgba[i * 4 + 1], b = rgba[i * 4 + 2];
    colours.add((r << 16) | (g << 8) | b);
    if (Math.max(r, g, b) < 60) continue;
    ++lit;
    share[0] += r / (r + g + b);
    share[1] += g / (r + g + b);
    share[2] += b / (r + g + b);
  }
  return { colours: colours.size, litFraction: lit / (width * height), share: share.map((s) => s / Math.max(lit, 1)) };
}

const distance = (a, b) => Math.hypot(...a.map((v, i) => v - b[i]));

// Bright grey pixels in the lowest 40 rows of RGBA pixels: the labels' text (the cloud is
// coloured), where the start notice and the frame-rate meter stand. The meter alone makes
// about 300, a bare show some dozens at most.
function labelText(width, height, rgba) {
  let grey = 0;
  for (let i = width * Math.max(0, height - 40); i < width * height; ++i) {
    const r = rgba[i * 4], g = rgba[i * 4 + 1], b = rgba[i * 4 + 2];
    grey += r > 115 && Math.abs(r - g) <= 5 && Math.abs(g - b) <= 5;
  }
  return grey;
}

async function openLive(params = {}) {
  await page.goto(address(params));
  await waitFor(page, "document.body.dataset.show === 'live'", 20000, 'the live show');
  await sleep(2500);  // a few dozen frames
}

async function notice() {
  return page.evaluate("(n => n.hidden ? '' : n.textContent)(document.getElementById('notice'))");
}

describe('the live show', () => {
  test('fills the page with the lit cloud in thousands of colours', async () => {
    await openLive();
    const png = await page.screenshot();
    const seen = looks(png);
    assert.ok(seen.colours > 2000, `only ${seen.colours} colours`);
    // The keys steer the live show: its first seconds show the frame-rate meter.
    const { width, height, rgba } = decodePng(png);
    const text = labelText(width, height, rgba);
    assert.ok(text >= 200, `no frame-rate meter in the lower strip (${text} grey pixels)`);
    assert.ok(seen.litFraction > 0.01, `only ${(seen.litFraction * 100).toFixed(2)}% lit`);
    const canvas = await page.evaluate("(c => [c.width, c.height, innerWidth, innerHeight])(document.getElementById('show'))");
    assert.deepEqual([canvas[0], canvas[1]], [canvas[2], canvas[3]], 'the canvas is the page');
    assert.deepEqual(page.problems, []);
  });

  test('answers a key: Enter moves on to the next palette', async () => {
    await openLive();
    const before1 = looks(await page.screenshot()).share;
    await sleep(600);
    const before2 = looks(await page.screenshot()).share;
    await page.keyboard.press('Enter');
    await sleep(1500);
    const afterEnter = looks(await page.screenshot()).share;
    const drift = distance(before1, before2), change = distance(before2, afterEnter);
    assert.ok(change > 0.04 && change > 3 * drift,
      `colour signature moved ${change.toFixed(3)} after Enter, ${drift.toFixed(3)} without a key`);
    assert.deepEqual(page.problems, []);
  });
});

describe('render mode', () => {
  const work = mkdtempSync(join(tmpdir(), 'glimmerset-web-'));
  after(() => rmSync(work, { recursive: true, force: true }));
  const cases = [
    { name: 'the built-in show', tuning: null, size: '320x200', frames: 120 },
    { name: 'seed 7 and the kaleidoscope', tuning: 'randomSEED 7 K', size: '320x240', frames: 150 },
    { name: 'trails and a palette change', tuning: 'randomSEED 21 G G G G G En 30 En', size: '256x160', frames: 160 },
  ];
  for (const c of cases) {
    test(`computes what the Linux renderer computes: ${c.name}`, async () => {
      const args = ['--checksum', '--size', c.size, '--frames', String(c.frames)];
      const params = { size: c.size, frames: String(c.frames) };
      if (c.tuning !== null) {
        const file = join(work, 'tuning.txt');
        writeFileSync(file, c.tuning, 'latin1');
        args.push('--tuning', file);
        params.tuning = c.tuning;
      }
      const expected = execFileSync(renderer, args, { encoding: 'utf8' }).trim();
      assert.match(expected, /^[0-9a-f]{16}$/);
      await page.goto(address(params));
      await waitFor(page, "document.body.dataset.show === 'rendered' || document.body.dataset.show === 'failed'", 120000, 'the render');
      assert.equal(await page.evaluate("document.getElementById('checksum').textContent"), expected);
      const [w, h] = c.size.split('x').map(Number);
      assert.deepEqual(await page.evaluate("(c => [c.width, c.height])(document.getElementById('show'))"), [w, h]);
      // Nobody is at the keys of a render: no start notice and no meter of its own.
      const rgba = await page.evaluate(
        "(c => Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data))(document.getElementById('show'))");
      const text = labelText(w, h, rgba);
      assert.ok(text < 100, `the lower strip shows label text (${text} grey pixels): a key hint or the meter`);
      assert.equal(await notice(), '');
      assert.deepEqual(page.problems, []);
    });
  }

  test('a huge size is bounded and said so', async () => {
    await page.goto(address({ size: '100000x100000', frames: '2' }));
    await waitFor(page, "document.body.dataset.show === 'rendered' || document.body.dataset.show === 'failed'", 120000, 'the render');
    assert.equal(await page.evaluate('document.body.dataset.show'), 'rendered');
    assert.deepEqual(await page.evaluate("(c => [c.width, c.height])(document.getElementById('show'))"), [2880, 2880]);
    assert.match(await notice(), /size 100000x100000 is out of bounds \(rendering 2880x2880\)/);
    assert.deepEqual(page.problems, []);
  });
});

describe('a browser without wasm SIMD', () => {
  // Such a browser (Safari before 16.4, say) refuses the module's vector instructions; here
  // the page's WebAssembly is made to answer as it would.
  const refuseVectors = `(() => {
    const refuse = () => Promise.reject(new WebAssembly.CompileError('invalid opcode 0xfd'));
    WebAssembly.validate = () => false;
    WebAssembly.instantiate = refuse;
    WebAssembly.instantiateStreaming = refuse;
  })();`;

  test('is told that it cannot run the show, not that the show stopped', async () => {
    const refusing = await newPage(context);  // a tab of its own: the script stays with it
    try {
      await refusing.addInitScript(refuseVectors);
      await refusing.goto(address());
      await waitFor(refusing, "document.body.dataset.show === 'failed'", 20000, 'the refusal');
      assert.match(await refusing.evaluate("(n => n.hidden ? '' : n.textContent)(document.getElementById('notice'))"),
        /^This browser cannot run WebAssembly's vector instructions \(SIMD\)/);
    } finally {
      await refusing.close();
    }
  });
});

describe('a bad address', () => {
  const cases = [
    { params: { tuning: 'randomSEED 7 \u2603' }, says: /U\+2603 cannot be part of a tuning \(the default show plays\)/ },
    { params: { tuning: 'K '.repeat(9000) }, says: /longer than 16384 characters \(the default show plays\)/ },
    { params: { tuning: 'randomSEED 7 K', frames: 'many' }, says: /^frames 'many' is not a number of frames/ },
  ];
  for (const c of cases) {
    test(`plays a show with a one-line notice: ${JSON.stringify(c.params).slice(0, 60)}`, async () => {
      await openLive(c.params);
      const text = await notice();
      assert.match(text, c.says);
      assert.ok(!text.includes('\n'), 'one line');
      const seen = looks(await page.screenshot());
      assert.ok(seen.colours > 2000 && seen.litFraction > 0.01, 'the show plays');
      assert.deepEqual(page.problems, []);
    });
  }

  // What the desktop plays the page plays: words that name no key cost a frame each and
  // are named, with the key meant; a control character is part of a word; an empty tuning
  // is the show without one.
  const played = [
    { params: { tuning: 'randomSEED 7 kaleido K' }, says: /^words that name no key are skipped, a frame each: 'kaleido'$/ },
    { params: { tuning: 'K\u0001L Enter' }, says: /'K\\x01L', 'Enter' \(enter\?\)$/ },
    { params: { tuning: '%E0%A4%A' }, says: /'%E0%A4%A'$/ },
    { params: { tuning: '   ' }, says: /^the tuning is empty \(the show plays without one\)$/ },
  ];
  for (const c of played) {
    test(`plays the tuning, and names what it skips: ${JSON.stringify(c.params).slice(0, 60)}`, async () => {
      await openLive(c.params);
      assert.match(await notice(), c.says);
      const seen = looks(await page.screenshot());
      assert.ok(seen.colours > 2000 && seen.litFraction > 0.01, 'the show plays');
      assert.deepEqual(page.problems, []);
    });
  }
});

describe('a laptop on battery', () => {
  // The browser's battery, made to say what a test wants: not charging, then charging.
  const fakeBattery = `(() => {
    const battery = new EventTarget();
    battery.charging = false;
    window.testBattery = battery;
    navigator.getBattery = () => Promise.resolve(battery);
  })();`;

  // The share of the lit 2 x 2 blocks of the canvas's middle that are of one colour, counted
  // from the bottom row up as the half picture is enlarged: 1 at half resolution.
  const halvedShare = `(c => {
    const { data } = c.getContext('2d').getImageData(0, 0, c.width, c.height);
    const at = (x, y) => (data[(y * c.width + x) * 4] << 16) | (data[(y * c.width + x) * 4 + 1] << 8) |
      data[(y * c.width + x) * 4 + 2];
    let lit = 0, whole = 0;
    for (let y = c.height - 2 - 2 * Math.floor(c.height * 0.15); y > c.height * 0.15; y -= 2)
      for (let x = 2 * Math.floor(c.width * 0.05); x + 1 < c.width * 0.95; x += 2) {
        const p = at(x, y);
        if (p === 0 && at(x + 1, y) === 0 && at(x, y + 1) === 0 && at(x + 1, y + 1) === 0) continue;
        ++lit;
        whole += p === at(x + 1, y) && p === at(x, y + 1) && p === at(x + 1, y + 1);
      }
    return lit > 500 ? whole / lit : -lit;
  })(document.getElementById('show'))`;

  test('the live show runs at half resolution while not charging, and at full once charging', async () => {
    const laptop = await newPage(context);
    try {
      await laptop.addInitScript(fakeBattery);
      await laptop.goto(address());
      await waitFor(laptop, "document.body.dataset.show === 'live'", 20000, 'the live show');
      await sleep(1500);
      assert.equal(await laptop.evaluate(halvedShare), 1, 'on battery the picture is not at half resolution');
      await laptop.evaluate("testBattery.charging = true; testBattery.dispatchEvent(new Event('chargingchange'))");
      await sleep(1000);
      const share = await laptop.evaluate(halvedShare);
      assert.ok(share >= 0 && share < 0.5, `charging, ${share} of the lit blocks are still whole`);
      // The render mode is the renderer's run, battery or not.
      const expected = execFileSync(renderer, ['--checksum', '--size', '96x64', '--frames', '12'],
        { encoding: 'utf8' }).trim();
      await laptop.evaluate("testBattery.charging = false; testBattery.dispatchEvent(new Event('chargingchange'))");
      await laptop.goto(address({ size: '96x64', frames: '12' }));
      await waitFor(laptop, "document.body.dataset.show === 'rendered' || document.body.dataset.show === 'failed'",
        120000, 'the render');
      assert.equal(await laptop.evaluate("document.getElementById('checksum').textContent"), expected);
      assert.deepEqual(laptop.problems, []);
    } finally {
      await laptop.close();
    }
  });
});
