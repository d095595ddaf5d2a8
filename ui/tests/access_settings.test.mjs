// The access settings of a page from the maker's site, in Chromium under
// Playwright's clock: the status line and the Apple help from what is
// stored and whether a band device answers, and the grant's renewal at
// most once an hour, however often its timers and events ask.

import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { after, before, test } from 'node:test';

import { launchBrowser, until } from './support/browser.mjs';
import { modulePage, serveModules } from './support/module-site.mjs';
import { grantReply, renewalProven } from './support/password-service.mjs';

const origin = 'https://web.divadi.test';
const root = randomBytes(32).toString('hex');
const band = { root, namespace: 'band-toegang', member: 'Anna' };
let browser;
let renewals = [];

before(async () => {
  // The clock is the whole browser's: this file has a browser of its own.
  browser = await launchBrowser();
  await serveModules(browser.context, origin, modulePage('toegang'), async (route, path) => {
    if (path !== '/api/bandapp/v1/web/renew') return false;
    const body = JSON.parse(route.request().postData());
    renewals.push(body);
    const claims = JSON.parse(body.grant.payload);
    const reply = renewalProven(body) ? grantReply({ browser_id: claims.browser, public_key: claims.public_key, service: 'setlist' }, { ...band, days: 29 }) : {};
    await route.fulfill({ status: renewalProven(body) ? 200 : 403, headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(reply) });
    return true;
  });
});

after(async () => {
  await browser?.close();
});

const statusLine = (tab) => tab.evaluate(() => document.getElementById('webAccessStatus').textContent);

test('the status line, the Apple help and a renewal at most once an hour', async (t) => {
  const tab = await browser.newPage(t);
  await tab.clock.install();
  await tab.goto(origin + '/');
  // From here the page's time moves only when the test moves it.
  await tab.clock.pauseAt((await tab.evaluate(() => Date.now())) + 5_000);
  const identity = await tab.evaluate(async () => {
    const { Storage } = await import('/web/storage.js');
    window.storage = new Storage('divadi-access-settings');
    const { id, public_key } = await window.storage.identity();
    return { browser_id: id, public_key, service: 'setlist' };
  });
  // A grant in its last 30 days is due for renewal every time it is asked.
  await tab.evaluate(async (reply) => {
    const [{ commitWebAccess }, { installAccessSettings }] = await Promise.all([
      import('/web/password-access.js'),
      import('/web/access-settings.js'),
    ]);
    await commitWebAccess(window.storage, 'setlist', await window.storage.identity(), null, reply);
    window.bridge = Object.assign(new EventTarget(), { ready: false });
    installAccessSettings(window.storage, 'setlist', window.bridge);
  }, grantReply(identity, { ...band, days: 29 }));

  await tab.clock.runFor(1_000);
  await until(async () => renewals.length === 1 && (await statusLine(tab)) !== '', 'first renewal');
  assert.equal(await statusLine(tab), 'App wordt nog offline opgeslagen. Wacht op je bandgegevens. Wacht op de bandwifi en een geopende bandapp.');
  assert.equal(await tab.locator('#webAccessApple').getAttribute('href'), `/api/bandapp/v1/browser/profile/${root}.mobileconfig`);

  // Timers and events within the hour ask for nothing more.
  await tab.evaluate(() => window.dispatchEvent(new Event('online')));
  await tab.clock.runFor(2_700_000);
  await tab.evaluate(() => window.dispatchEvent(new Event('online')));
  assert.equal(renewals.length, 1);
  // The timer at 1 h since the first renewal is a second short of its hour;
  // the next one renews once more.
  await tab.clock.runFor(900_000);
  assert.equal(renewals.length, 1);
  await tab.clock.runFor(900_000);
  await until(() => renewals.length === 2, 'second renewal');

  // A band device ready with current data: the line says so, the help goes.
  await tab.evaluate(async () => {
    await window.storage.update('setlist', () => ({ raw: '{}' }));
    document.body.dataset.bandReady = 'yes';
    window.bridge.ready = true;
    window.bridge.dispatchEvent(new Event('status'));
  });
  await until(async () => (await statusLine(tab)).endsWith('Lokale bandverbinding getest en gereed.'), 'band ready');
  assert.equal(await statusLine(tab), 'App wordt nog offline opgeslagen. Gegevens bewaard. Lokale bandverbinding getest en gereed.');
  assert.equal(await tab.locator('#webAccessApple').isVisible(), false);
});
