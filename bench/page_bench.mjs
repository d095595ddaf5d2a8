// From a press on the next-song button to the new current title on screen,
// in Chromium against the real headless divadi with a large library.
//
//   node bench/page_bench.mjs [divadi executable] [songs] [presses]
//
// Prints, as p50 and p95 over the presses: the time from the press to the
// frame that shows the new title; the served time of the press's own
// `song/step` request (request start to its last byte, from the page's
// resource timing); what the page adds beyond it, split into the part
// before the request, after its last byte up to the title in the page, and
// from there to the frame; and, measured in the same run, the served time
// of the same request sent without a page and the floor of a bare script
// that takes a state view of the same size and waits for one frame, with
// the ratio of the page's part to it.

import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from '../ui/tests/support/browser.mjs';
import { startDivadi } from '../ui/tests/support/divadi.mjs';
import { openPlainPage } from './plain_chromium.mjs';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..');
const executable = resolve(process.argv[2] || join(repo, 'build/default/app/divadi'));
const songCount = Number(process.argv[3] || 2000);
const presses = Number(process.argv[4] || 40);
const lyricsBytes = 1000;

function songs() {
  const line = 'la '.repeat(30) + '\n';
  const lyrics = line.repeat(Math.ceil(lyricsBytes / line.length)).slice(0, lyricsBytes);
  return Array.from({ length: songCount }, (_, i) => ({ title: `Nummer ${String(i).padStart(4, '0')}`, lyrics }));
}

// Runs in the page: presses `next` and answers the moments of what follows.
// The frame that shows the title is painted right after its animation
// frame callbacks; a user-blocking task posted from there runs once it is,
// ahead of the ordinary tasks queued before it (a message would wait behind
// the page's own work after that frame, which the title does not wait for).
// The press's request is the first one to the IPC that starts after the
// press (a status question asked before may end after it); its timing
// entry may come only after the frame.
function pressNext() {
  return new Promise((done) => {
    const title = document.getElementById('title');
    const before = title.textContent;
    const moments = {};
    const requests = [];
    const finish = () => {
      if (!moments.painted || !requests.length) return;
      timings.disconnect();
      const [request] = requests;
      moments.requestStart = request.requestStart;
      moments.responseEnd = request.responseEnd;
      moments.bytes = request.encodedBodySize;
      done(moments);
    };
    const timings = new PerformanceObserver((list) => {
      const asked = (entry) => entry.name.endsWith('/invoke/show_api') && entry.startTime >= moments.pressed;
      requests.push(...list.getEntries().filter(asked));
      finish();
    });
    timings.observe({ type: 'resource' });
    const observer = new MutationObserver(() => {
      if (title.textContent === before) return;
      observer.disconnect();
      moments.changed = performance.now();
      requestAnimationFrame(() => {
        scheduler.postTask(
          () => {
            moments.painted = performance.now();
            finish();
          },
          { priority: 'user-blocking' },
        );
      });
    });
    observer.observe(title, { childList: true, characterData: true, subtree: true });
    performance.clearResourceTimings();
    moments.pressed = performance.now();
    document.getElementById('next').click();
  });
}

// Runs in the page: the floor of what a page adds to a reply of this size.
// A bare script asks for the state view, parses it and waits for one frame;
// answers that time beyond the request's served time.
function bareReply() {
  return new Promise((done) => {
    const token = /(?:^#|&)ipc=([0-9a-f]{64})(?:&|$)/.exec(window.location.hash)[1];
    let painted = 0;
    let served = 0;
    const finish = () => painted && served && done(painted - served);
    const timings = new PerformanceObserver((list) => {
      const [entry] = list.getEntries().filter((each) => each.name.endsWith('/invoke/show_api') && each.startTime >= began);
      if (!entry) return;
      timings.disconnect();
      served = entry.responseEnd - entry.requestStart;
      finish();
    });
    timings.observe({ type: 'resource' });
    const began = performance.now();
    fetch('/invoke/show_api', {
      method: 'POST',
      headers: { Authorization: `Bearer ${token}` },
      body: JSON.stringify({ path: 'state', body: {} }),
      cache: 'no-store',
    })
      .then((response) => response.json())
      .then(() =>
        requestAnimationFrame(() =>
          scheduler.postTask(
            () => {
              painted = performance.now() - began;
              finish();
            },
            { priority: 'user-blocking' },
          ),
        ),
      );
  });
}

// The same request as the page sends it, timed from outside to its last byte.
async function servedFromOutside(divadi) {
  const began = performance.now();
  await divadi.invoke('show_api', { path: 'song/step', body: { direction: 1 } });
  return performance.now() - began;
}

function percentile(values, share) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))];
}

function row(name, values) {
  const text = (value) => value.toFixed(1).padStart(7);
  console.log(`${name.padEnd(44)} p50 ${text(percentile(values, 0.5))} ms   p95 ${text(percentile(values, 0.95))} ms`);
}

// Both kinds of page answer `evaluate(run, argument)`,
// `waitFor(run, argument, within)` and `close()`.
async function playwrightPage(browser, url) {
  const page = await browser.context.newPage();
  await page.goto(url);
  return {
    evaluate: (run, argument) => page.evaluate(run, argument),
    waitFor: (run, argument, within) => page.waitForFunction(run, argument, { timeout: within }),
    close: () => page.close(),
  };
}

async function pressRounds(page) {
  await page.waitFor((count) => document.querySelectorAll('#songs button.song').length === count, songCount, 60_000);
  const rounds = [];
  for (let i = 0; i < presses + 3; i += 1) {
    const moments = await page.evaluate(pressNext);
    await page.waitFor(() => !document.getElementById('next').disabled);
    moments.outside = await servedFromOutside(divadi);
    moments.floor = await page.evaluate(bareReply);
    if (i >= 3) rounds.push(moments); // the first presses warm up the page and the program
  }
  return rounds;
}

function report(heading, rounds) {
  const of = (pick) => rounds.map(pick);
  console.log(`${heading}: ${songCount} songs, ${presses} presses, reply ${(rounds[0].bytes / 2 ** 20).toFixed(2)} MiB`);
  row('press to the new title painted', of((m) => m.painted - m.pressed));
  row('served time of that request (page)', of((m) => m.responseEnd - m.requestStart));
  row('beyond the served time', of((m) => m.painted - m.pressed - (m.responseEnd - m.requestStart)));
  row('  press to request start', of((m) => m.requestStart - m.pressed));
  row('  last reply byte to the title in the page', of((m) => m.changed - m.responseEnd));
  row('  title in the page to its frame painted', of((m) => m.painted - m.changed));
  row('served time of song/step from outside', of((m) => m.outside));
  const floor = of((m) => m.floor);
  row('floor: bare script, state parsed, a frame', floor);
  const beyond = percentile(of((m) => m.painted - m.pressed - (m.responseEnd - m.requestStart)), 0.5);
  console.log(`${'beyond the served time / floor'.padEnd(44)} p50 ${(beyond / percentile(floor, 0.5)).toFixed(2)}`);
}

process.env.DIVADI_EXECUTABLE = executable;
const divadi = await startDivadi();
try {
  await divadi.invoke('show_api', { path: 'library/import_songs', body: { songs: songs() } });
  const plain = await openPlainPage(divadi.pageUrl);
  try {
    report('Chromium without a debugger', await pressRounds(plain));
  } finally {
    await plain.close();
  }
  const browser = await launchBrowser();
  try {
    const page = await playwrightPage(browser, divadi.pageUrl);
    report('Chromium under Playwright (its network agent copies every reply)', await pressRounds(page));
  } finally {
    await browser.close();
  }
} finally {
  await divadi.stop();
}
