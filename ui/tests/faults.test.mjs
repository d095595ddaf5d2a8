// The fault watcher that every browser test runs its pages under: each kind
// of fault is seen, a clean page has none, and allowed faults are kept apart.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { launchBrowser, limited, waitLimit } from './support/browser.mjs';
import { watchFaults } from './support/faults.mjs';
import { fixturePage, origin, serveFixtures } from './support/fixture-site.mjs';

let browser;

before(async () => {
  browser = await launchBrowser();
  await serveFixtures(browser.context, {
    '/clean.html': fixturePage({ styles: ['native-compat.css'], scripts: ['fallbacks.js'] }),
    '/missing.html': fixturePage({ scripts: ['fallbacks.js', 'gone.js'] }),
    '/inline.html': fixturePage({ body: '<script>document.title = "binnen";</script>' }),
  });
});

after(() => browser?.close());

// Events reach the test a little after the page made them.
async function faultsOf(watch, atLeast) {
  const deadline = Date.now() + waitLimit;
  while (watch.faults.length < atLeast && Date.now() < deadline) await sleep(20);
  return watch.faults;
}

async function open(t, path, allow) {
  const page = await browser.context.newPage();
  t.after(() => page.close());
  const watch = await watchFaults(page, { allow });
  await page.goto(`${origin}${path}`);
  return { page, watch };
}

// A missing file, a refused inline script, an uncaught error, a console
// error and a request cut off in the network are each a fault.
test('every kind of fault is seen', async (t) => {
  const cases = [
    { name: 'missing file', path: '/missing.html', seen: [/^answer 404: http:\/\/divadi\.test\/gone\.js$/, /^console error: Failed to load resource.*gone\.js\)$/] },
    {
      name: 'content-security refusal',
      path: '/inline.html',
      seen: [
        /^console error: .*violates the following Content Security Policy directive/,
        /^console error: content-security refusal: script-src-elem inline/,
      ],
    },
    {
      name: 'uncaught error',
      path: '/clean.html',
      run: () => setTimeout(() => {
        throw new Error('kapot');
      }),
      seen: [/^page error: kapot$/],
    },
    { name: 'console error', path: '/clean.html', run: () => console.error('fout'), seen: [/^console error: fout/] },
    {
      name: 'network failure',
      path: '/clean.html',
      cut: true,
      run: () => fetch('/cut.js').catch(() => {}),
      seen: [/^failed request: http:\/\/divadi\.test\/cut\.js/],
    },
  ];
  for (const { name, path, run, cut, seen } of cases) {
    const { page, watch } = await open(t, path);
    if (cut) await page.route('**/cut.js', (route) => route.abort('failed'));
    if (run) await page.evaluate(run);
    const faults = await faultsOf(watch, seen.length);
    for (const pattern of seen) assert.ok(faults.some((fault) => pattern.test(fault)), `${name}: ${JSON.stringify(faults)}`);
  }
});

// A page that loads only files that exist has no faults; a fault the test
// names is kept apart from the others.
test('a clean page has none, and allowed faults are kept apart', async (t) => {
  const clean = await open(t, '/clean.html');
  await limited(clean.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve))), 'a frame');
  assert.deepEqual(clean.watch.faults, []);

  const allowing = await open(t, '/missing.html', [/gone\.js/]);
  await allowing.page.evaluate(() => console.error('fout'));
  const faults = await faultsOf(allowing.watch, 1);
  assert.equal(faults.length, 1);
  assert.match(faults[0], /^console error: fout /);
  assert.ok(allowing.watch.allowed.some((fault) => /^answer 404: .*gone\.js$/.test(fault)));
});
