// page_bench.mjs — the page's render mode against the Linux renderer on one thread, in one
// sitting: milliseconds per frame of the default show at 1920 × 1080, the start left out.
//
//   node bench/page/page_bench.mjs SITE_URL RENDERER [--frames N] [--rounds R]
//
// A round renders N frame steps in the page (headless Chromium driven as the browser tests
// drive it, tests/web/chromium.mjs), then
// N and LEFT_OUT steps with `RENDERER --checksum --threads 1`. The page notes the end of
// every frame step in its own time (the page's turns in between left out), so its figure is
// (end of step N − end of step LEFT_OUT) / (N − LEFT_OUT); the renderer's is the difference
// of the two runs' wall times over the same frames. Both draw the same picture, which the
// checksums prove. The machine is shared: the runs take turns and the medians are kept.
// Progress goes to stderr; the one line on stdout is
//   page 1920x1080: 8.4 ms/frame, native 1 thread: 4.2 ms/frame, ratio 2.00x
// Exit code 0 with that line, 1 when a run fails or the pictures differ, 2 for wrong arguments.
import { execFileSync } from 'node:child_process';
import { performance } from 'node:perf_hooks';
import { launch, newPage, sleep, waitFor } from '../../tests/web/chromium.mjs';

const size = '1920x1080';
const leftOut = 40;  // the show's first frames, as the renderer's own figures leave them out
const usage = 'usage: node bench/page/page_bench.mjs SITE_URL RENDERER [--frames N] [--rounds R]';

function fail(code, text) {
  process.stderr.write(`bench-page: ${text}\n`);
  process.exit(code);
}

function readArguments(argv) {
  const positional = [];
  const numbers = { frames: 300, rounds: 5 };
  for (let i = 0; i < argv.length; ++i) {
    const name = argv[i].replace(/^--/, '');
    if (argv[i].startsWith('--') && name in numbers) {
      const value = Number(argv[++i]);
      if (!Number.isInteger(value) || value < 1) fail(2, `${argv[i - 1]} needs a whole number\n${usage}`);
      numbers[name] = value;
    } else {
      positional.push(argv[i]);
    }
  }
  if (positional.length !== 2) fail(2, usage);
  if (numbers.frames < leftOut + 20) fail(2, `--frames must be at least ${leftOut + 20} (the first ${leftOut} are left out)`);
  return { site: positional[0], renderer: positional[1], ...numbers };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// One page render: its checksum and its ms per frame after the first `leftOut`.
async function pageRun(context, site, frames) {
  const page = await newPage(context);
  try {
    const url = new URL('index.html', site);
    url.searchParams.set('size', size);
    url.searchParams.set('frames', String(frames));
    await page.goto(url.toString());
    await waitFor(page, "document.body.dataset.show === 'rendered' || document.body.dataset.show === 'failed'",
      120000, 'the render');
    const result = await page.evaluate(`({ show: document.body.dataset.show,
      checksum: document.getElementById('checksum').textContent,
      notice: document.getElementById('notice').textContent,
      stepEnds: window.glimmersetPage.stepEnds })`);
    if (result.show !== 'rendered') throw new Error('the page failed: ' + result.notice);
    const ends = result.stepEnds;
    if (!Array.isArray(ends) || ends.length !== frames) {
      throw new Error(`the page noted ${Array.isArray(ends) ? ends.length : 'no'} frame steps of ${frames}`);
    }
    return { checksum: result.checksum, msPerFrame: (ends[frames - 1] - ends[leftOut - 1]) / (frames - leftOut) };
  } finally {
    await page.close();
  }
}

// One renderer run: its checksum and its wall milliseconds.
function nativeRun(renderer, frames) {
  const started = performance.now();
  const checksum = execFileSync(renderer, ['--checksum', '--size', size, '--frames', String(frames), '--threads', '1'],
    { encoding: 'utf8' }).trim();
  return { checksum, ms: performance.now() - started };
}

async function main() {
  const { site, renderer, frames, rounds } = readArguments(process.argv.slice(2));
  let browser, context;
  try {
    ({ browser, context } = await launch());
  } catch (error) {
    fail(1, `cannot start Chromium: ${error.message}`);
  }
  const pageMs = [], nativeMs = [];
  try {
    for (let round = 1; round <= rounds; ++round) {
      const inPage = await pageRun(context, site, frames);
      const whole = nativeRun(renderer, frames), start = nativeRun(renderer, leftOut);
      if (inPage.checksum !== whole.checksum) {
        throw new Error(`the page drew another picture: checksum ${inPage.checksum}, the renderer's ${whole.checksum}`);
      }
      pageMs.push(inPage.msPerFrame);
      nativeMs.push((whole.ms - start.ms) / (frames - leftOut));
      process.stderr.write(`round ${round}: page ${inPage.msPerFrame.toFixed(2)} ms/frame, ` +
        `native ${nativeMs[nativeMs.length - 1].toFixed(2)} ms/frame, ` +
        `ratio ${(inPage.msPerFrame / nativeMs[nativeMs.length - 1]).toFixed(2)}x\n`);
      await sleep(200);
    }
  } catch (error) {
    await browser.close();
    fail(1, error.message);
  }
  await browser.close();
  // The ratio is the median of each round's own ratio: a page run and the renderer's runs
  // right after it see the same machine, so a slow minute slows both.
  const page = median(pageMs), native = median(nativeMs);
  const ratio = median(pageMs.map((ms, round) => ms / nativeMs[round]));
  process.stdout.write(`page ${size}: ${page.toFixed(1)} ms/frame, native 1 thread: ${native.toFixed(1)} ms/frame, ` +
    `ratio ${ratio.toFixed(2)}x\n`);
}

await main();
