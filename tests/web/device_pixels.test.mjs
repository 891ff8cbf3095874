// device_pixels.test.mjs — the live show on a high-density screen (headless Chromium at
// device scale factor 2): the canvas's picture has the page's size in device pixels, within
// the size bound, follows changes of the pixel ratio, and reaches the screen one canvas
// pixel to one screen pixel, not stretched.
//
//   GLIMMERSET_SITE      the site's address on a local server (tests/system/test_web.py starts one)
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { decodePng, launch, newPage, sleep, waitFor } from './chromium.mjs';

const site = process.env.GLIMMERSET_SITE;
assert.ok(site, 'GLIMMERSET_SITE must be set (tests/system/test_web.py sets it)');
const maxWidth = 2560, maxHeight = 1600;  // the page's bound, in device pixels (web_backend.h)

let browser, page;
before(async () => {
  let context;
  ({ browser, context } = await launch(['--force-device-scale-factor=2']));
  page = await newPage(context);
});
after(async () => { await browser.close(); });

const canvasState = `(c => ({ width: c.width, height: c.height, cssWidth: c.getBoundingClientRect().width,
  cssHeight: c.getBoundingClientRect().height, ratio: devicePixelRatio }))(document.getElementById('show'))`;

// The size the canvas's picture should have: its CSS box in device pixels, scaled down to
// the bound with its shape kept.
function expectedSize({ cssWidth, cssHeight, ratio }) {
  const width = Math.round(cssWidth * ratio), height = Math.round(cssHeight * ratio);
  const scale = Math.min(1, maxWidth / width, maxHeight / height);
  return [Math.round(width * scale), Math.round(height * scale)];
}

// The canvas once the page has the ratio and the canvas has had 5 s to take the size it
// should have: its state then, whatever it is.
async function settled(ratio) {
  const end = Date.now() + 5000;
  for (;;) {
    const state = await page.evaluate(canvasState);
    const [width, height] = expectedSize(state);
    if ((state.ratio === ratio && state.width === width && state.height === height) || Date.now() > end) return state;
    await sleep(100);
  }
}

async function openLive() {
  await page.goto(new URL('index.html', site).toString());
  await waitFor(page, "document.body.dataset.show === 'live'", 20000, 'the live show');
  await sleep(1500);
}

test('the canvas is the page in device pixels, and follows its pixel ratio and size', async () => {
  await openLive();
  const start = await page.evaluate(canvasState);
  assert.equal(start.ratio, 2);
  assert.deepEqual([start.width, start.height], [2 * start.cssWidth, 2 * start.cssHeight], 'twice the CSS size');
  // Zoom changes the ratio and the page's CSS size, a larger window the size: the bound
  // holds in device pixels (1600 × 1000 at 2 would be 3200 × 2000).
  const changes = [
    { width: 900, height: 600, deviceScaleFactor: 1.5 },
    { width: 1600, height: 1000, deviceScaleFactor: 2 },
    { width: 1000, height: 700, deviceScaleFactor: 1 },
  ];
  for (const change of changes) {
    // Playwright's viewport cannot change the pixel ratio of an open page; the browser's
    // own emulation can.
    await page.devtools.send('Emulation.setDeviceMetricsOverride', { ...change, mobile: false });
    const state = await settled(change.deviceScaleFactor);
    assert.deepEqual([state.width, state.height], expectedSize(state), `after ${JSON.stringify(change)}: ${JSON.stringify(state)}`);
    if (change.width === 1600) assert.deepEqual([state.width, state.height], [maxWidth, maxHeight], 'the bound');
  }
  await page.devtools.send('Emulation.clearDeviceMetricsOverride');
  assert.deepEqual(page.problems, []);
});

test('the picture reaches the screen pixel for pixel, not stretched', async () => {
  await openLive();
  await page.keyboard.press('Space');    // the show pauses: the picture holds still
  await sleep(4000);                      // and the bar over it has faded
  const shot = decodePng(await page.screenshot());
  const dataUrl = await page.evaluate("document.getElementById('show').toDataURL('image/png')");
  const own = decodePng(Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64'));
  assert.deepEqual([own.width, own.height], [shot.width, shot.height], 'the canvas has the screenshot\'s size');
  let differing = 0, lit = 0;
  for (let i = 0; i < own.width * own.height; ++i) {
    const o = i * 4;
    if (Math.max(own.rgba[o], own.rgba[o + 1], own.rgba[o + 2]) > 40) ++lit;
    if (own.rgba[o] !== shot.rgba[o] || own.rgba[o + 1] !== shot.rgba[o + 1] || own.rgba[o + 2] !== shot.rgba[o + 2]) ++differing;
  }
  assert.ok(lit > own.width * own.height * 0.01, `the show is drawn (${lit} lit pixels)`);
  assert.equal(differing, 0, `${differing} of ${own.width * own.height} screen pixels differ from the canvas's`);
  assert.deepEqual(page.problems, []);
});
