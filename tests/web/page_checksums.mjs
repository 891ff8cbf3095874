// page_checksums.mjs — the page's render mode as one door of a differential test: each case
// rendered by the site in headless Chromium, and the checksum the page shows printed.
//
//   node tests/web/page_checksums.mjs SITE_URL CASES.json [--timeout SECONDS]
//
//   SITE_URL    the built site (tools/site: build-web/site) on a static server, for example
//               python3 -m http.server --bind 127.0.0.1 --directory build-web/site 8000
//               and then http://127.0.0.1:8000/ (tests/system/support/web.py serves it the same way)
//   CASES.json  a JSON array of cases {"tuning": TEXT, "size": "WxH", "frames": N}: TEXT is
//               the tuning as the page's `tuning` parameter gets it (UTF-8; this script puts
//               it into the address, so any character may be in it); null or no tuning
//               renders the built-in show
//   --timeout   seconds a case may take before it is given up (default 45)
//
// It prints one line per case, in the order of the cases, as soon as that case is done:
// the checksum exactly as <output id="checksum"> shows it, or `ERROR <reason>` when the
// page did not produce one — it failed (the reason is its notice), stopped answering (a
// hang: the tab is given up after 15 s without an answer), or took longer than the
// timeout. A case never waits longer than that. Notices of pages that did render (a word
// that names no key, a size out of bounds, a tuning refused) go to stderr as
// `case I: notice: TEXT`, where they do not disturb the lines on stdout.
// Exit code 0 once every case has its line, 1 when Chromium cannot be started, 2 for
// wrong arguments.
//
// The Linux renderer's number for the same case is
//   glimmerset --checksum --size WxH --frames N --tuning FILE
// with FILE holding TEXT in Latin-1, one byte per character: the page reads the parameter's
// UTF-8 as that 8-bit text, the desktop reads a file's bytes as they are.
//
// It starts its own Chromium (CHROMIUM, else /usr/bin/chromium; tests/web/chromium.mjs) with a
// tab per case; a tab that hangs is closed, and the browser started again if it stops
// answering (Playwright ends every browser it started when this script exits).
// The name is not one of Node's test-file patterns (*.test.mjs, test-*.mjs, ...), so
// `node --test tests/web/` does not run it as a test.
import { readFileSync } from 'node:fs';
import { launch, newPage, sleep } from './chromium.mjs';

const usage = 'usage: node tests/web/page_checksums.mjs SITE_URL CASES.json [--timeout SECONDS]';
const pollMs = 200;
const unansweredMs = 15000;  // the render loop gives the page a turn every 100 ms

function fail(code, text) {
  process.stderr.write(`page_checksums: ${text}\n`);
  process.exit(code);
}

function readArguments(argv) {
  const positional = [];
  let timeoutSeconds = 45;
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === '--timeout') {
      timeoutSeconds = Number(argv[++i]);
      if (!(timeoutSeconds > 0)) fail(2, '--timeout needs a number of seconds\n' + usage);
    } else {
      positional.push(argv[i]);
    }
  }
  if (positional.length !== 2) fail(2, usage);
  let site, cases;
  try {
    site = new URL(positional[0]);
  } catch {
    fail(2, `'${positional[0]}' is not an address\n${usage}`);
  }
  try {
    cases = JSON.parse(readFileSync(positional[1], 'utf8'));
  } catch (error) {
    fail(2, `cannot read ${positional[1]}: ${error.message}`);
  }
  if (!Array.isArray(cases)) fail(2, `${positional[1]} is not a JSON array of cases`);
  return { site, cases, timeoutMs: timeoutSeconds * 1000 };
}

// The promise's value, or `fallback` when it has not settled within `ms`.
function within(promise, ms, fallback) {
  let timer;
  const late = new Promise((resolve) => { timer = setTimeout(() => resolve(fallback), ms); });
  return Promise.race([promise.catch((error) => ({ failed: error })), late]).finally(() => clearTimeout(timer));
}

const oneLine = (text) => String(text).replace(/\s+/g, ' ').trim().slice(0, 300);

function caseProblem(c) {
  if (c === null || typeof c !== 'object') return 'the case is not an object';
  if (c.tuning !== undefined && c.tuning !== null && typeof c.tuning !== 'string') return 'tuning is not a text';
  if (typeof c.size !== 'string') return 'size is not a text WxH';
  if (!Number.isInteger(c.frames)) return 'frames is not a whole number';
  return '';
}

function addressOf(site, c) {
  const url = new URL('index.html', site);
  if (typeof c.tuning === 'string') url.searchParams.set('tuning', c.tuning);
  url.searchParams.set('size', c.size);
  url.searchParams.set('frames', String(c.frames));
  return url.toString();
}

const stateExpression = `(() => {
  const n = document.getElementById('notice'), c = document.getElementById('checksum'),
        p = document.getElementById('progress');
  return { show: document.body ? document.body.dataset.show : '', checksum: c ? c.textContent : '',
           notice: n && !n.hidden ? n.textContent : '', progress: p ? p.textContent : '' };
})()`;

// One case in a tab of its own: { checksum } or { error }, and whether the tab answered at the end.
async function renderCase(context, site, c, timeoutMs) {
  const end = Date.now() + timeoutMs;
  const page = await within(newPage(context), 15000, null);
  if (!page || page.failed) return { error: 'no tab: ' + (page ? page.failed.message : 'Chromium did not answer'), page: null };
  const loaded = await within(page.goto(addressOf(site, c)), Math.max(1000, end - Date.now()), 'late');
  if (loaded === 'late') return { error: 'the page did not load in time (a hang)', page, answering: false };
  if (loaded && loaded.failed) return { error: oneLine(loaded.failed.message), page, answering: true };
  let last = { progress: '' };
  for (;;) {
    const state = await within(page.evaluate(stateExpression), Math.min(unansweredMs, Math.max(1000, end - Date.now())), 'late');
    if (state === 'late') {
      return { error: `the page stopped answering (a hang) at: ${oneLine(last.progress) || 'its start'}`, page, answering: false };
    }
    if (state && state.failed) return { error: oneLine(state.failed.message), page, answering: false };
    last = state;
    if (state.show === 'rendered' && state.checksum) return { checksum: state.checksum, notice: state.notice, page, answering: true };
    if (state.show === 'failed') {
      return { error: 'the page failed: ' + (oneLine(state.notice) || 'no reason given'), page, answering: true };
    }
    if (Date.now() > end) {
      const problems = page.problems.length > 0 ? '; problems: ' + page.problems.join(' | ') : '';
      return { error: oneLine(`no checksum within ${timeoutMs / 1000} s; the page says: ${state.progress || state.show}${problems}`),
               page, answering: true };
    }
    await sleep(pollMs);
  }
}

async function main() {
  const { site, cases, timeoutMs } = readArguments(process.argv.slice(2));
  const start = async () => {
    try {
      return await launch();
    } catch (error) {
      fail(1, `cannot start Chromium: ${error.message}`);
    }
  };
  let browser = await start();
  for (let i = 0; i < cases.length; ++i) {
    const c = cases[i];
    const problem = caseProblem(c);
    if (problem) {
      process.stdout.write(`ERROR ${problem}\n`);
      continue;
    }
    const result = await renderCase(browser.context, site, c, timeoutMs);
    process.stdout.write(result.checksum !== undefined ? `${result.checksum}\n` : `ERROR ${result.error}\n`);
    if (result.notice) process.stderr.write(`case ${i}: notice: ${oneLine(result.notice)}\n`);
    // The tab goes; a browser that does not close it (or a tab that never answered) is
    // started again, so that one hang cannot hold up the cases after it.
    const closed = result.page ? await within(result.page.close(), 5000, 'late') : 'late';
    if (closed === 'late' || (closed && closed.failed) || !result.answering) {
      await within(browser.browser.close(), 8000, null);
      browser = await start();
    }
  }
  await within(browser.browser.close(), 8000, null);
}

await main();
process.exit(0);
