// The LAN copy's first script, in Chromium: the page marks itself as the
// browser copy and reports a browser entry that could not be fetched.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { readPage } from '../page.mjs';
import { launchBrowser, watchErrors } from './support/browser.mjs';
import { origin, serveFixtures } from './support/fixture-site.mjs';

let browser;

// The LAN page over the shipped scripts and styles; the files it lacks
// (the browser entry, icon and manifest) answer 404.
before(async () => {
  browser = await launchBrowser();
  await serveFixtures(browser.context, { '/': await readPage('web') });
});

after(async () => {
  await browser?.close();
});

// Without the browser entry the start-error box gets the loading text;
// other missing files (here the icon and manifest) are not reported.
test('missing browser entry is reported', async () => {
  const page = await browser.context.newPage();
  const errors = watchErrors(page);
  await page.addInitScript(() => {
    window.reported = [];
    window.DivadiCompat = { showError: (error) => window.reported.push(error.message) };
  });
  await page.goto(origin + '/');
  // The compatibility script may bring its own box in place of the stand-in.
  const reported = () => {
    const box = document.getElementById('webStartupError');
    const all = window.reported.concat(box ? [box.textContent] : []);
    return all.length ? all : null;
  };
  const reports = await (await page.waitForFunction(reported)).jsonValue();
  assert.equal(reports.length, 1);
  assert.match(reports[0], /Browsercode kon niet worden geladen/);
  assert.equal(await page.evaluate(() => window.DIVADI_LOCAL_SETLIST), true);
  assert.deepEqual(errors, []);
});
