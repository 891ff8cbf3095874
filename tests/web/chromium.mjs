// chromium.mjs — Debian's headless Chromium for the browser tests, driven by playwright-core
// (tests/web/package.json; tools/setup installs it), and screenshots read by pngjs.
//
// Each launch has a new empty profile (Playwright makes one) and the switches that keep
// Chromium off the network on its own behalf: on a closed network its own connections
// would be refused, and a test must see only the site's traffic.
import { chromium } from 'playwright-core';
import { PNG } from 'pngjs';

export const chromiumFlags = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--disable-extensions', '--mute-audio', '--window-size=1024,768',
];

// A browser and one context in it, the page as large as the window (no viewport of
// Playwright's own). `flags`: more of Chromium's switches, e.g. ['--force-device-scale-factor=2'].
export async function launch(flags = []) {
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: [...chromiumFlags, ...flags],
  });
  const context = await browser.newContext({ viewport: null });
  return { browser, context };
}

// A browser as a person has it: one context on a profile of its own (a new empty one),
// not the private one that launch() gives, in which Chromium installs no app. Its
// close() ends the browser.
export async function launchWithProfile(flags = []) {
  return chromium.launchPersistentContext('', {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: [...chromiumFlags, ...flags],
    viewport: null,
  });
}

// A new tab whose `problems` collects what the page reports as going wrong, as text:
// uncaught exceptions, console errors and assertions, and the browser's own error log
// (a file that did not load, say). `goto` starts the list anew.
export async function newPage(context) {
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push('exception: ' + (error.stack || error.message)));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'assert') {
      page.problems.push(`console.${message.type()}: ${message.text()}`);
    }
  });
  page.devtools = await context.newCDPSession(page);
  page.devtools.on('Log.entryAdded', ({ entry }) => {
    if (entry.level === 'error') page.problems.push('log: ' + entry.text + (entry.url ? ' ' + entry.url : ''));
  });
  await page.devtools.send('Log.enable');
  const goto = page.goto.bind(page);
  page.goto = async (url, options) => {
    page.problems = [];
    return goto(url, { waitUntil: 'load', ...options });
  };
  return page;
}

// Polls `expression` in the page until it is truthy; its value, or an error after
// `timeoutMs` naming `what` and the page's problems.
export async function waitFor(page, expression, timeoutMs = 30000, what = expression) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await page.evaluate(expression);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}; problems: ${page.problems.join(' | ')}`);
    await sleep(100);
  }
}

export function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

// The pixels of a PNG as { width, height, rgba } (8 bits a channel, alpha 255 where the
// file has none).
export function decodePng(png) {
  const { width, height, data } = PNG.sync.read(png);
  return { width, height, rgba: data };
}
