// The LAN copy's first script, in Chromium: the page marks itself as the
// browser copy and reports a browser entry that could not be fetched.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { readPage } from '../page.mjs';
import { launchBrowser } from './support/browser.mjs';
import { origin, serveFixtures } from './support/fixture-site.mjs';

let browser;

// The LAN page over the shipped scripts and styles, without its browser
// entry: these tests are about what runs before it (lan_page runs the whole
// page against the program).
before(async () => {
  browser = await launchBrowser();
  const page = (await readPage('web')).replace(/^\s*<script type="module" src="setlist.js"><\/script>\n/m, '');
  assert.doesNotMatch(page, /setlist\.js/);
  await serveFixtures(browser.context, { '/': page });
});

after(async () => {
  await browser?.close();
});

// The page loads every file it names and marks itself before anything else.
test('the LAN page marks itself as the browser copy', async (t) => {
  const page = await browser.newPage(t);
  await page.goto(origin + '/');
  assert.equal(await page.evaluate(() => window.DIVADI_LOCAL_SETLIST), true);
  assert.equal(await page.evaluate(() => typeof window.DivadiCompat.showError), 'function');
});

// A browser entry that cannot be fetched puts the loading text in the
// start-error box, once; the page itself goes on without an error.
test('a missing browser entry is reported', async (t) => {
  const page = await browser.newPage(t, { allow: [/\/setlist\.js\b/] });
  await page.route('**/setlist.js', (route) => route.fulfill({ status: 404, body: '' }));
  await page.goto(origin + '/');
  const missing = page.waitForResponse((response) => response.url().endsWith('/setlist.js'));
  await page.evaluate(() => {
    const entry = document.createElement('script');
    entry.type = 'module';
    entry.src = 'setlist.js';
    document.body.append(entry);
  });
  assert.equal((await missing).status(), 404);
  const box = await page.waitForFunction(() => document.getElementById('webStartupError')?.textContent);
  assert.match(await box.jsonValue(), /^De webapp kon niet volledig starten: Browsercode kon niet worden geladen\./);
  assert.equal(await page.locator('#webStartupError').count(), 1);
});
