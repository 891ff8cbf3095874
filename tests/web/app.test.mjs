// app.test.mjs — the show as an app (headless Chromium): its manifest and icons, the
// service worker that keeps it for use offline, a new build taken up whole, a failed
// update that leaves the build in use offline, two copies of the site on one origin with
// a cache each, and full screen with the screen kept awake. Each test serves a copy of the site on a server of
// its own, so that it can cut the network and put a new build in place.
//
//   GLIMMERSET_SITE_DIR  the built site's folder (tests/system/test_web.py sets it)
//   GLIMMERSET_RENDERER  the Linux program, for the checksums to compare with
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { decodePng, launchWithProfile, newPage, sleep, waitFor } from './chromium.mjs';

const siteDir = process.env.GLIMMERSET_SITE_DIR;
const renderer = process.env.GLIMMERSET_RENDERER;
assert.ok(siteDir && renderer, 'GLIMMERSET_SITE_DIR and GLIMMERSET_RENDERER must be set (tests/system/test_web.py sets them)');
const here = dirname(fileURLToPath(import.meta.url));
const stampBuild = join(here, '..', '..', 'tools', 'site-offline');
const work = mkdtempSync(join(tmpdir(), 'glimmerset-app-'));

// The files the service worker keeps (as tools/site-offline lists them).
const kept = ['index.html', 'page.js', 'site.css', 'glimmerset.js', 'glimmerset.wasm', 'manifest.webmanifest',
  'favicon.ico', 'icons/icon-192.png', 'icons/icon-512.png', 'icons/icon-maskable-192.png', 'icons/icon-maskable-512.png'];

let context;
before(async () => { context = await launchWithProfile(); });
after(async () => {
  await Promise.race([context.close(), sleep(8000)]);
  rmSync(work, { recursive: true, force: true });
});

// Copies of the site on a static server of its own on 127.0.0.1 (a secure context, as
// the service worker needs), one at each of the paths `at` (e.g. ['a/', 'b/']: two sites
// on one origin): { folder, url, folders, urls, requests, close() }, folder and url those
// of the first.
let copies = 0;
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.ico': 'image/x-icon', '.txt': 'text/plain' };
async function serveCopy({ at = [''] } = {}) {
  const root = join(work, `site-${++copies}`);
  const folders = at.map((path) => join(root, path));
  for (const folder of folders) cpSync(siteDir, folder, { recursive: true });
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(request.url);
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = resolve(root, '.' + (path.endsWith('/') ? path + 'index.html' : path));
    let body = null;
    if (file.startsWith(root + sep)) {
      try {
        if (statSync(file).isFile()) body = readFileSync(file);
      } catch { /* not there */ }
    }
    if (!body) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
    response.end(body);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const origin = `http://127.0.0.1:${server.address().port}/`;
  const urls = at.map((path) => origin + path);
  return {
    folder: folders[0], url: urls[0], folders, urls, requests,
    close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
  };
}

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

async function openLive(page, url) {
  await page.goto(url);
  await waitFor(page, "document.body.dataset.show === 'live'", 20000, 'the live show');
}

// The worker keeps a build of the site at a path (its scope, '/a/') in a cache of this
// name, and a cache's site is the path in its name.
const cacheName = (site, build) => `glimmerset ${site} ${build}`;
const cacheSite = (name) => name.split(' ')[1];
// In the page: its site's path, and its build.
const pageSite = "new URL('./', location.href).pathname";
const pageBuild = 'document.querySelector(\'meta[name="glimmerset-build"]\').content';

// The page's build, once its service worker has taken it over with that build's cache as
// the only cache of its site.
async function controlledBy(page, timeoutMs = 30000) {
  await waitFor(page, `navigator.serviceWorker.controller !== null && (async () => {
      const site = ${pageSite};
      const ours = (await caches.keys()).filter((name) => (${cacheSite})(name) === site);
      return JSON.stringify(ours) === JSON.stringify([(${cacheName})(site, ${pageBuild})]);
    })()`, timeoutMs, 'the service worker to control the page with its build\'s cache');
  return page.evaluate(pageBuild);
}

// The SHA-256 of every file in the page's site's cache of `build`, by name relative to the
// site; null when there is no such cache.
async function cachedDigests(page, build) {
  return page.evaluate(`(async () => {
    const site = ${pageSite};
    const name = (${cacheName})(site, ${JSON.stringify(build)});
    if (!(await caches.has(name))) return null;
    const cache = await caches.open(name);
    const digests = {};
    for (const request of await cache.keys()) {
      const bytes = await (await cache.match(request)).arrayBuffer();
      const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
      digests[new URL(request.url).pathname.slice(site.length)] = Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
    }
    return digests;
  })()`);
}

// Asks the page's registration for its worker again and waits for the new worker's end:
// 'activated', 'redundant' (its install failed), or 'none' when the script is unchanged.
// The page asks on its own as it loads: an update that joins that one may find its worker
// gone already, and asks again.
async function updateOutcome(page, timeoutMs = 120000) {
  const outcome = page.evaluate(`(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    let worker = null;
    registration.addEventListener('updatefound', () => { worker = registration.installing; });
    for (let asked = 0; asked < 3 && !worker; ++asked) {
      await registration.update().catch(() => {});
      worker = worker || registration.installing || registration.waiting;
    }
    if (!worker) return 'none';
    while (worker.state !== 'activated' && worker.state !== 'redundant') {
      await new Promise((next) => worker.addEventListener('statechange', next, { once: true }));
    }
    return worker.state;
  })()`);
  return Promise.race([outcome, sleep(timeoutMs).then(() => { throw new Error('timed out waiting for the worker\'s update'); })]);
}

function diskDigests(folder) {
  return Object.fromEntries(kept.map((name) => [name, sha256(readFileSync(join(folder, name)))]));
}

function litFraction(png) {
  const { width, height, rgba } = decodePng(png);
  let lit = 0;
  for (let i = 0; i < width * height; ++i) if (Math.max(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]) >= 60) ++lit;
  return lit / (width * height);
}

async function renderedChecksum(page, url, params) {
  const address = new URL('index.html', url);
  for (const [key, value] of Object.entries(params)) address.searchParams.set(key, value);
  await page.goto(address.toString());
  await waitFor(page, "document.body.dataset.show === 'rendered' || document.body.dataset.show === 'failed'", 60000, 'the render');
  return page.evaluate("document.getElementById('checksum').textContent");
}

function linuxChecksum(tuning, size, frames) {
  const file = join(work, 'tuning.txt');
  writeFileSync(file, tuning, 'latin1');
  return execFileSync(renderer, ['--checksum', '--size', size, '--frames', String(frames), '--tuning', file],
    { encoding: 'utf8' }).trim();
}

describe('the installable app', () => {
  test('the manifest is found and valid, and its icons have their sizes', async () => {
    const site = await serveCopy();
    const page = await newPage(context);
    try {
      await openLive(page, site.url);
      const { url, errors, data } = await page.devtools.send('Page.getAppManifest');
      assert.match(url, /\/manifest\.webmanifest\?build=\d+\.\d+\.\d+-[0-9a-f]{16}$/, 'the page links its manifest');
      assert.deepEqual(errors, [], 'Chromium reports no manifest errors');
      const manifest = JSON.parse(data);
      assert.equal(manifest.display, 'fullscreen');
      assert.deepEqual(manifest.display_override, ['fullscreen', 'standalone']);
      assert.equal(new URL(manifest.start_url, url).pathname, '/index.html');
      const icons = manifest.icons.map((icon) => ({ ...icon, side: Number(icon.sizes.split('x')[0]) }));
      for (const purpose of ['any', 'maskable']) {
        assert.deepEqual(icons.filter((i) => i.purpose === purpose).map((i) => i.side).sort((a, b) => a - b), [192, 512],
          `the ${purpose} icons`);
      }
      for (const icon of icons) {
        const response = await context.request.get(new URL(icon.src, url).toString());
        assert.equal(response.status(), 200, icon.src);
        const { width, height, rgba } = decodePng(await response.body());
        assert.deepEqual([width, height], [icon.side, icon.side], `${icon.src} is ${icon.sizes}`);
        // A maskable icon is cut to the platform's shape: a clear pixel would show as a hole.
        const clear = rgba.filter((_, i) => i % 4 === 3 && rgba[i] < 255).length;
        if (icon.purpose === 'maskable') assert.equal(clear, 0, `${icon.src}: ${clear} pixels not opaque`);
        else assert.ok(clear > 0, `${icon.src}: the glyph's round backdrop leaves the corners clear`);
      }
      await controlledBy(page);
      const { installabilityErrors } = await page.devtools.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, [], 'Chromium finds the show installable');
      assert.deepEqual(page.problems, []);
    } finally {
      await page.close();
      await site.close();
    }
  });
});

describe('offline', () => {
  test('after the first visit the show starts and renders with the network cut', async () => {
    const site = await serveCopy();
    const page = await newPage(context);
    try {
      await openLive(page, site.url + 'index.html');
      const build = await controlledBy(page);
      assert.deepEqual(await cachedDigests(page, build), diskDigests(site.folder), 'the cache holds the build\'s files');

      const params = { tuning: 'randomSEED 7 K 20 En', size: '256x160', frames: '120' };
      const online = await renderedChecksum(page, site.url, params);
      assert.equal(online, linuxChecksum(params.tuning, params.size, params.frames));

      await context.setOffline(true);
      await site.close();
      await openLive(page, site.url + 'index.html');
      await sleep(2000);
      assert.ok(litFraction(await page.screenshot()) > 0.01, 'the show is drawn offline');
      assert.equal(await renderedChecksum(page, site.url, params), online, 'the render mode offline');
      assert.equal(await page.evaluate("document.getElementById('notice').hidden"), true);
    } finally {
      await context.setOffline(false);
      await page.close();
      await site.close();
    }
  });

  test('a new build is taken up after a reload, whole: no file of the old one with it', async () => {
    const site = await serveCopy();
    const page = await newPage(context);
    try {
      await openLive(page, site.url + 'index.html');
      const oldBuild = await controlledBy(page);

      // The new build: a changed page script and a changed .wasm (a custom section, which
      // WebAssembly ignores), stamped as tools/site stamps a build.
      appendFileSync(join(site.folder, 'page.js'), "\nwindow.glimmersetEdition = 'new';\n");
      const name = Buffer.from('edition'), payload = Buffer.from('new');
      appendFileSync(join(site.folder, 'glimmerset.wasm'),
        Buffer.concat([Buffer.from([0, 1 + name.length + payload.length, name.length]), name, payload]));
      execFileSync(stampBuild, [site.folder], { encoding: 'utf8' });
      const onDisk = diskDigests(site.folder);

      // Each file the reload brings, from the worker or the network, is the new build's.
      const arrived = [];
      const onResponse = (response) => arrived.push(response);
      page.on('response', onResponse);
      await openLive(page, site.url + 'index.html');
      page.off('response', onResponse);
      const newBuild = await page.evaluate(pageBuild);
      assert.notEqual(newBuild, oldBuild);
      assert.equal(await page.evaluate('window.glimmersetEdition'), 'new', 'the new page script runs');
      const seen = new Set();
      for (const response of arrived) {
        const name = new URL(response.url()).pathname.slice(1) || 'index.html';
        if (!kept.includes(name) || response.status() !== 200) continue;
        seen.add(name);
        assert.equal(sha256(await response.body()), onDisk[name], `${name} (${response.url()}) is the new build's`);
      }
      for (const name of ['index.html', 'page.js', 'site.css', 'glimmerset.js', 'glimmerset.wasm']) {
        assert.ok(seen.has(name), `the reload loaded ${name}`);
      }

      // The new worker keeps the new build, whole, and nothing of the old one. The browser
      // checks for it at its own pace (headless Chromium takes up to a minute when asked
      // while the page loads); asked again now, it installs.
      await page.evaluate('navigator.serviceWorker.getRegistration().then((r) => r.update())');
      assert.equal(await controlledBy(page, 120000), newBuild);
      assert.deepEqual(await cachedDigests(page, newBuild), onDisk);

      await context.setOffline(true);
      await site.close();
      await openLive(page, site.url + 'index.html');
      assert.equal(await page.evaluate('window.glimmersetEdition'), 'new', 'offline, the new build plays');
      assert.deepEqual(page.problems, []);
    } finally {
      await context.setOffline(false);
      await page.close();
      await site.close();
    }
  });
});

describe('the offline cache beside updates and other sites', () => {
  // A new worker is not the whole new build until every file has arrived: a deploy in
  // progress, say, where one icon is not there yet. Its install fails, and the build in
  // use must keep playing offline from its own cache. The worker changes alone: stamped
  // again as tools/site stamps it (a build of a new name), or changed where it is served
  // and not stamped (a host that rewrites scripts), so the name stays.
  for (const stamped of [true, false]) {
    test(`a failed update of the worker alone (${stamped ? 'stamped again' : 'same name'}) leaves the build in use serving offline`, async () => {
      const site = await serveCopy();
      const page = await newPage(context);
      try {
        await openLive(page, site.url + 'index.html');
        const build = await controlledBy(page);
        const kept = diskDigests(site.folder);

        appendFileSync(join(site.folder, 'service-worker.js'), '\n// Another line of the worker, its only change.\n');
        if (stamped) execFileSync(stampBuild, [site.folder], { encoding: 'utf8' });
        rmSync(join(site.folder, 'icons', 'icon-192.png'));
        await openLive(page, site.url + 'index.html');
        assert.equal(await updateOutcome(page), 'redundant', 'the new worker does not install without its icon');
        assert.deepEqual(await cachedDigests(page, build), kept, 'the build in use keeps its cache, whole');

        await context.setOffline(true);
        await site.close();
        await openLive(page, site.url + 'index.html');
        assert.equal(await page.evaluate(pageBuild), build, 'offline, the build in use plays');
        assert.deepEqual(page.problems, []);
      } finally {
        await context.setOffline(false);
        await page.close();
        await site.close();
      }
    });
  }

  // Two builds of the site on one origin (a release and a preview, say), each with its
  // own worker, each kept offline.
  test('two copies of the site on one origin each keep their own cache', async () => {
    const site = await serveCopy({ at: ['a/', 'b/'] });
    appendFileSync(join(site.folders[1], 'page.js'), "\nwindow.glimmersetEdition = 'b';\n");
    execFileSync(stampBuild, [site.folders[1]], { encoding: 'utf8' });
    const page = await newPage(context);
    try {
      const builds = [];
      for (const url of site.urls) {
        await openLive(page, url + 'index.html');
        builds.push(await controlledBy(page));
      }
      assert.notEqual(builds[0], builds[1]);
      for (const [i, folder] of site.folders.entries()) {
        await openLive(page, site.urls[i] + 'index.html');
        assert.deepEqual(await cachedDigests(page, builds[i]), diskDigests(folder), `${site.urls[i]} keeps its cache`);
      }

      await context.setOffline(true);
      await site.close();
      for (const [i, url] of site.urls.entries()) {
        await openLive(page, url + 'index.html');
        assert.equal(await page.evaluate(pageBuild), builds[i], `offline, ${url} plays its own build`);
        assert.equal(await page.evaluate('window.glimmersetEdition'), i === 1 ? 'b' : undefined);
        assert.deepEqual(page.problems, []);
      }
    } finally {
      await context.setOffline(false);
      await page.close();
      await site.close();
    }
  });

  // Before caches were named by site, a build's cache was 'glimmerset-BUILD'. A browser
  // that has such a cache lets it go when the site whose page it holds updates, and keeps
  // another site's.
  test('a cache of the earlier naming goes with its own site only', async () => {
    const site = await serveCopy({ at: ['a/', 'b/'] });
    const page = await newPage(context);
    const earlier = ['glimmerset-0.0.1-00000000000000aa', 'glimmerset-0.0.1-00000000000000bb'];
    const names = () => page.evaluate('caches.keys()');
    try {
      await page.goto(site.urls[0] + 'site.css');
      for (const [i, name] of earlier.entries()) {
        await page.evaluate(`caches.open(${JSON.stringify(name)}).then((cache) =>
          cache.put(${JSON.stringify(site.urls[i] + 'index.html')}, new Response('an earlier page')))`);
      }
      await openLive(page, site.urls[0] + 'index.html');
      await controlledBy(page);
      assert.deepEqual((await names()).filter((name) => earlier.includes(name)), [earlier[1]]);
      await openLive(page, site.urls[1] + 'index.html');
      await controlledBy(page);
      assert.deepEqual((await names()).filter((name) => earlier.includes(name)), []);
    } finally {
      await page.close();
      await site.close();
    }
  });
});

describe('full screen', () => {
  test('the button takes the show full screen, where a wake lock is held until it ends', async () => {
    const site = await serveCopy();
    const page = await newPage(context);
    // What a person grants when the browser asks (headless Chromium cannot ask).
    await page.devtools.send('Browser.setPermission',
      { permission: { name: 'screen-wake-lock' }, setting: 'granted', origin: site.url.slice(0, -1) });
    try {
      await openLive(page, site.url);
      await waitFor(page, "document.getElementById('bar').classList.contains('idle')", 10000, 'the bar to fade');
      await page.mouse.move(300, 300);
      await page.mouse.move(320, 310);
      await page.click('#full-screen', { timeout: 5000 });
      await waitFor(page, 'document.fullscreenElement === document.documentElement', 5000, 'full screen');
      assert.equal(await waitFor(page, 'document.body.dataset.wakeLock', 5000, 'the wake lock'), 'held');
      await page.evaluate('document.exitFullscreen()');
      await waitFor(page, "document.body.dataset.wakeLock === 'released'", 5000, 'the wake lock to be let go');
      assert.equal(await page.evaluate('document.fullscreenElement'), null);
      assert.deepEqual(page.problems, []);
    } finally {
      await page.close();
      await site.close();
    }
  });

  // A browser without an API the app uses plays the show and says what it cannot do.
  const missing = [
    { api: 'wakeLock', says: /^This browser cannot keep the screen awake: it may dim and sleep during the show\.$/, fullScreen: true },
    { api: 'serviceWorker', says: /^This browser cannot keep the show for use offline\.$/, fullScreen: false },
  ];
  for (const c of missing) {
    test(`without navigator.${c.api} the show plays and the page says what it cannot do`, async () => {
      const site = await serveCopy();
      const page = await newPage(context);
      try {
        await page.addInitScript(`delete Navigator.prototype.${c.api};`);
        await openLive(page, site.url);
        if (c.fullScreen) {
          await page.mouse.move(300, 300);
          await page.click('#full-screen', { timeout: 5000 });
          await waitFor(page, 'document.fullscreenElement !== null', 5000, 'full screen');
        }
        await waitFor(page, "!document.getElementById('notice').hidden", 5000, 'the notice');
        assert.match(await page.evaluate("document.getElementById('notice').textContent"), c.says);
        await sleep(1500);
        assert.ok(litFraction(await page.screenshot()) > 0.01, 'the show plays');
        assert.deepEqual(page.problems, []);
      } finally {
        await page.close();
        await site.close();
      }
    });
  }
});
