// pages.test.mjs — the pages as a reader sees them (headless Chromium): the Downloads page
// links the packages built and names the ones missing, a command in running text breaks
// only between its words, and the show page's bar keeps clear of the show's close box and,
// on a phone, speaks of tapping rather than of F1.
//
//   GLIMMERSET_SITE      the site's address on a local server (tests/system/test_web.py starts one)
//   GLIMMERSET_SITE_DIR  the built site's folder (its Downloads page is filled in anew here
//                        from build folders made up for each case, by tools/site-downloads)
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launch, newPage, sleep, waitFor } from './chromium.mjs';

const site = process.env.GLIMMERSET_SITE;
const siteDir = process.env.GLIMMERSET_SITE_DIR;
assert.ok(site && siteDir, 'GLIMMERSET_SITE and GLIMMERSET_SITE_DIR must be set (tests/system/test_web.py sets them)');
const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const version = readFileSync(join(root, 'CMakeLists.txt'), 'utf8').match(/project\(\S+ VERSION ([0-9.]+)/)[1];
const work = mkdtempSync(join(tmpdir(), 'glimmerset-pages-'));

let browser;
before(async () => { ({ browser } = await launch()); });
after(async () => {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
});

// A tab of a context of its own (viewport, pixel ratio, touch), closed by its close().
async function openTab(options) {
  const context = await browser.newContext(options);
  const page = await newPage(context);
  page.closeAll = () => context.close();
  return page;
}

describe('the Downloads page', () => {
  const installer64 = `Glimmerset-${version}-win64-setup.exe`, installer32 = `Glimmerset-${version}-win32-setup.exe`;
  const zip64 = `Glimmerset-${version}-win64.zip`, zip32 = `Glimmerset-${version}-win32.zip`;
  const deb = `glimmerset_${version}-1_amd64.deb`;
  const cases = [
    { name: 'with only the Debian package built', built: [`build-deb/${deb}`],
      linked: [deb], missing: [installer64, installer32, zip64, zip32] },
    { name: 'with the 64-bit installer and the package', built: [`build-win64/${installer64}`, `build-deb/${deb}`],
      linked: [installer64, deb], missing: [installer32, zip64, zip32] },
    { name: 'with everything built', built: [`build-win64/${installer64}`, `build-win32/${installer32}`,
      `build-win64/${zip64}`, `build-win32/${zip32}`, `build/${deb}`],
      linked: [installer64, installer32, zip64, zip32, deb], missing: [] },
  ];
  const readPage = `(() => {
    const easyWay = [...document.querySelectorAll('main p')].find((p) => p.textContent.includes('is the easy way'));
    return {
      links: [...document.querySelectorAll('main > ul:first-of-type a[href^="downloads/"]')].map((a) => a.getAttribute('href')),
      missing: [...document.querySelectorAll('main > ul:first-of-type li.missing')].map((li) => li.innerText).join(' '),
      easyWay: easyWay.innerText,
      easyWayLinks: [...easyWay.querySelectorAll('a[href^="downloads/"]')].map((a) => a.getAttribute('href')),
    };
  })()`;

  test('as tools/site built it: each package is linked or named as missing, the installer too where it is the easy way', async () => {
    const page = await openTab({ viewport: { width: 1024, height: 768 } });
    try {
      await page.goto(new URL('downloads.html', site).toString());
      const shown = await page.evaluate(readPage);
      for (const file of [installer64, installer32, zip64, zip32]) {
        assert.ok(shown.links.includes(`downloads/${file}`) || shown.missing.includes(file),
          `${file} is neither linked nor named as missing: ${JSON.stringify(shown)}`);
      }
      assert.ok(shown.links.some((link) => link.endsWith('.deb')) || shown.missing.includes('Debian package'),
        `the Debian package is neither linked nor named as missing: ${JSON.stringify(shown)}`);
      const installers = shown.links.filter((link) => link.endsWith('-setup.exe'));
      assert.deepEqual(shown.easyWayLinks, installers);
      if (installers.length === 0) assert.match(shown.easyWay, /has no installer/);
    } finally {
      await page.closeAll();
    }
  });

  let n = 0;
  for (const c of cases) {
    test(`links what was built and names what is missing: ${c.name}`, async () => {
      const folder = join(work, `downloads-${++n}`), tree = join(folder, 'tree'), copy = join(folder, 'site');
      mkdirSync(copy, { recursive: true });
      for (const file of ['downloads.html', 'site.css']) copyFileSync(join(siteDir, file), join(copy, file));
      for (const file of c.built) {
        mkdirSync(dirname(join(tree, file)), { recursive: true });
        writeFileSync(join(tree, file), `stands in for ${file}\n`);
      }
      execFileSync(join(root, 'tools', 'site-downloads'), [copy, tree]);
      const page = await openTab({ viewport: { width: 1024, height: 768 } });
      try {
        await page.goto(pathToFileURL(join(copy, 'downloads.html')).toString());
        const shown = await page.evaluate(readPage);
        assert.deepEqual(shown.links.sort(), c.linked.map((file) => `downloads/${file}`).sort());
        for (const link of shown.links) assert.ok(existsSync(join(copy, link)), `${link} is not in the site`);
        for (const file of c.missing) assert.ok(shown.missing.includes(file), `the page does not name the missing ${file}: ${shown.missing}`);
        for (const file of c.linked) assert.ok(!shown.missing.includes(file), `the page names ${file} as missing`);
        // The paragraph that calls the installer the easy way links each installer built,
        // or says there is none.
        const installers = c.linked.filter((file) => file.endsWith('-setup.exe'));
        assert.deepEqual(shown.easyWayLinks, installers.map((file) => `downloads/${file}`));
        if (installers.length === 0) assert.match(shown.easyWay, /has no installer/);
        else assert.doesNotMatch(shown.easyWay, /has no installer/);
      } finally {
        await page.closeAll();
      }
    });
  }
});

describe('a command in running text', () => {
  // Each word of an inline <code> that has a hyphen (an option such as --size, a file name),
  // and how many lines it is drawn on; and whether the page is wider than the window.
  const brokenWords = `(() => {
    const broken = [];
    for (const code of document.querySelectorAll('main code')) {
      if (code.closest('pre')) continue;
      const walker = document.createTreeWalker(code, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        for (const word of node.data.matchAll(/\\S*-\\S*/g)) {
          const range = document.createRange();
          range.setStart(node, word.index);
          range.setEnd(node, word.index + word[0].length);
          const lines = new Set([...range.getClientRects()].map((r) => Math.round(r.top)));
          if (lines.size > 1) broken.push(word[0]);
        }
      }
    }
    return { broken, tooWide: document.documentElement.scrollWidth > innerWidth };
  })()`;
  for (const width of [1280, 1024, 800, 390]) {
    test(`breaks only between its words, at ${width} px`, async () => {
      const page = await openTab({ viewport: { width, height: 900 } });
      try {
        for (const name of ['tunings', 'downloads', 'about', 'keys']) {
          await page.goto(new URL(`${name}.html`, site).toString());
          const seen = await page.evaluate(brokenWords);
          assert.deepEqual(seen.broken, [], `${name}.html at ${width} px breaks inside ${seen.broken.join(', ')}`);
          assert.equal(seen.tooWide, false, `${name}.html at ${width} px is wider than the window`);
        }
      } finally {
        await page.closeAll();
      }
    });
  }
});

describe('the show page\'s bar', () => {
  // The show's close box: the close picture (its size from its BMP header), 4 canvas pixels
  // from the canvas's top right corner, drawn while the mouse moves.
  const bmp = readFileSync(join(root, 'assets', 'pictures', 'c_close.bmp'));
  const closeWidth = bmp.readInt32LE(18), closeHeight = Math.abs(bmp.readInt32LE(22)), closeInset = 4;
  const cases = [
    { name: 'a window', options: { viewport: { width: 1024, height: 768 } }, hint: /F1 names the keys/ },
    { name: 'a high-density screen', options: { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 2 }, hint: /F1 names the keys/ },
    { name: 'a large screen, its canvas bounded', options: { viewport: { width: 3000, height: 1000 } }, hint: /F1 names the keys/ },
    { name: 'a phone', options: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
      hint: /^Tap the show for full screen$/, noKeys: true },
  ];
  for (const c of cases) {
    test(`keeps its hint clear of the close box, and fits the hint to the device: ${c.name}`, async () => {
      const page = await openTab(c.options);
      try {
        await page.goto(new URL('index.html', site).toString());
        await waitFor(page, "document.body.dataset.show === 'live'", 20000, 'the live show');
        await sleep(1000);
        await page.mouse.move(200, 300);
        await page.mouse.move(220, 310);
        await sleep(300);
        const seen = await page.evaluate(`(() => {
          const hint = document.querySelector('#bar .hint'), canvas = document.getElementById('show');
          const box = canvas.getBoundingClientRect(), r = hint.getBoundingClientRect();
          return { hint: { left: r.left, top: r.top, right: r.right, bottom: r.bottom }, text: hint.innerText,
            barShown: getComputedStyle(document.getElementById('bar')).opacity === '1',
            canvas: { width: canvas.width, cssWidth: box.width, right: box.right, top: box.top } };
        })()`);
        assert.ok(seen.barShown, 'the bar is shown while the mouse moves');
        assert.match(seen.text, c.hint);
        if (c.noKeys) assert.doesNotMatch(seen.text, /F1|key/i);
        const scale = seen.canvas.cssWidth / seen.canvas.width;
        const close = { left: seen.canvas.right - (closeInset + closeWidth) * scale, right: seen.canvas.right - closeInset * scale,
          top: seen.canvas.top + closeInset * scale, bottom: seen.canvas.top + (closeInset + closeHeight) * scale };
        const overlaps = seen.hint.left < close.right && close.left < seen.hint.right &&
          seen.hint.top < close.bottom && close.top < seen.hint.bottom;
        assert.ok(!overlaps, `the hint ${JSON.stringify(seen.hint)} overlaps the close box ${JSON.stringify(close)}`);
        assert.deepEqual(page.problems, []);
      } finally {
        await page.closeAll();
      }
    });
  }
});
