// Local mode as a phone on the band's Wi-Fi meets it: the real program in a
// network namespace of its own serves its local API on a private address,
// so the page is no secure context. The access ticket (signed under the
// test's band root) becomes a cookie session, the device's choices arrive
// over /local/ws, a device gone away is asked again after 1 s, doubling up
// to 30 s, on Playwright's clock, and found again once back; a logout while
// the device is away waits, then signs the cookie off once it is back.

import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import { test } from 'node:test';

import { bridgeStatusWhen, certifyBridge } from './support/band-bridge.mjs';
import { launchBrowser, until } from './support/browser.mjs';
import { startDivadi } from './support/divadi.mjs';
import { inOwnNetwork, lanAddress } from './support/netns.mjs';
import { addItems, pauseAhead, selectSong } from './support/shell.mjs';

const songs = [
  { id: '0c000000-0000-4000-8000-000000000001', title: 'Alpha' },
  { id: '0c000000-0000-4000-8000-000000000002', title: 'Bravo' },
];
const texts = {
  loggedOut:
    'Deze webapps zijn op dit browseradres uitgelogd. Bibliotheek, profielen en instellingen op de server blijven bewaard. Andere browseradressen en toestellen worden afzonderlijk afgemeld.',
  localKept:
    'De lokale sessiecookie kon niet worden afgemeld. Blijf op deze pagina en probeer opnieuw zodra het bandtoestel bereikbaar is.',
};
// The waits after each failed ask, while the device is away.
const backOff = [1_000, 2_000, 4_000, 8_000, 16_000, 30_000, 30_000];
// A wait is asked on the page's next poll after it: the poll spacing
// (1.5 s, on a 0.5 s tick), and the step the test runs the clock by.
const clockStep = 250;
const pollSlack = 2_000 + clockStep;

const select = (divadi, title) => selectSong(divadi, songs.find((entry) => entry.title === title).id);
const shows = (page, id, expected) =>
  page.waitForFunction(([element, wanted]) => document.getElementById(element)?.textContent === wanted, [id, expected]);
const localApi = (divadi) => bridgeStatusWhen(divadi, (status) => status.local_port, 'local API listening');

// Runs in the page before its scripts: the page time of each ask of the
// device's status, the first step of every connect.
function recordStatusAsks() {
  window.statusAsks = [];
  const fetchOriginal = window.fetch;
  window.fetch = function (input, init) {
    if (String(input?.url ?? input).endsWith('/local/status')) window.statusAsks.push(Date.now());
    return fetchOriginal.call(this, input, init);
  };
}

// Runs in the page before its scripts: counts the page's work that runs in
// real time, not on its clock, so that the clock moves on only once the page
// has taken what the last step set off. A fetch counts until the page has
// its answer or failure (the browser reports a request's end before the
// page's own code has seen it), a body until it is read, an IndexedDB
// transaction until it ends (each poll reads the page's store first), and a
// session socket until the device's "ready" or its end: its connect time-out
// runs on the page's clock, the device's answer in real time.
function countPageWork() {
  window.workInFlight = 0;
  const counted = (promise) => {
    window.workInFlight += 1;
    const ended = () => (window.workInFlight -= 1);
    promise.then(ended, ended);
    return promise;
  };
  const fetchOriginal = window.fetch;
  window.fetch = function (input, init) {
    return counted(fetchOriginal.call(this, input, init));
  };
  const textOriginal = Response.prototype.text;
  Response.prototype.text = function () {
    return counted(textOriginal.call(this));
  };
  const transactionOriginal = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (...args) {
    const transaction = transactionOriginal.apply(this, args);
    counted(
      new Promise((ended) => {
        for (const end of ['complete', 'abort']) transaction.addEventListener(end, ended);
      }),
    );
    return transaction;
  };
  window.WebSocket = class extends WebSocket {
    constructor(...args) {
      super(...args);
      counted(
        new Promise((settle) => {
          this.addEventListener('message', ({ data }) => {
            if (/"type"\s*:\s*"ready"/.test(String(data))) settle();
          });
          for (const end of ['close', 'error']) this.addEventListener(end, settle);
        }),
      );
    }
  };
}

// Runs the paused clock on in steps until `done()` holds, each step once
// the page's work is settled; at most `limit` ms of page time.
async function stepUntil(page, done, limit, what) {
  for (let ran = 0; !(await done()); ran += clockStep) {
    if (ran > limit) throw new Error(`${what}: not within ${limit} ms of page time`);
    await until(() => page.evaluate(() => window.workInFlight === 0), "the page's work settled");
    await page.clock.runFor(clockStep);
  }
}

const statusAsks = (page) => page.evaluate(() => window.statusAsks.slice());

async function logOut(page) {
  page.once('dialog', (dialog) => dialog.accept());
  await page.locator('#settings').click();
  await page.evaluate(() => {
    document.getElementById('webLogoutSettings').open = true;
  });
  await page.click('#webLogout');
}

if (inOwnNetwork(import.meta.url, 'local mode on a private address')) {
  test('a local page on a private address backs off while the device is away and logs out once it is back', async (t) => {
    let divadi = await startDivadi({ keep: true });
    const folder = divadi.dataFolder;
    let browser = null;
    let page = null;
    try {
      const band = await certifyBridge(divadi);
      await addItems(divadi, { songs });
      await select(divadi, 'Bravo');
      const origin = `http://${lanAddress}:${await localApi(divadi)}`;
      browser = await launchBrowser();
      await browser.context.clock.install();
      // While the device is away every ask of it fails; this device has no
      // online library, so the member profile answers 502.
      const away = new RegExp(`(failed request: |ERR_CONNECTION_REFUSED \\()${origin.replaceAll('.', '\\.')}/local/(status|logout|member-profile)\\b`);
      page = await browser.newPage(t, { allow: [away, /\/local\/member-profile\)?$/] });
      await page.addInitScript(recordStatusAsks);
      await page.addInitScript(countPageWork);
      const sockets = [];
      page.on('websocket', (socket) => sockets.push(socket.url()));

      await page.goto(`${origin}/#local=${encodeURIComponent(JSON.stringify(band.ticket))}`);
      await shows(page, 'title', 'Bravo');
      assert.equal(page.url(), origin + '/');
      assert.equal(await page.evaluate(() => window.isSecureContext), false);
      const cookies = await browser.context.cookies();
      assert.deepEqual(cookies.map((cookie) => [cookie.name, cookie.httpOnly]), [['divadi_local_setlist_v1', true]]);
      await select(divadi, 'Alpha');
      await shows(page, 'title', 'Alpha');
      assert.ok(sockets.length > 0 && sockets.every((url) => url === `ws://${lanAddress}:${new URL(origin).port}/local/ws`), sockets.join());

      // The device goes away: the page keeps its library and asks again
      // after each wait of the back-off.
      await pauseAhead(page);
      const before = (await statusAsks(page)).length;
      await divadi.stop();
      await page.waitForFunction(() => document.body.dataset.bandReady === 'no');
      await stepUntil(page, async () => (await statusAsks(page)).length >= before + backOff.length + 1, 130_000, 'the back-off');
      const asks = (await statusAsks(page)).slice(before);
      const gaps = asks.slice(1).map((at, i) => at - asks[i]);
      for (const [i, wait] of backOff.entries()) {
        assert.ok(gaps[i] >= wait && gaps[i] <= wait + pollSlack, `wait ${i + 1}: ${gaps[i]} ms for ${wait} ms (${gaps.join(', ')})`);
      }
      assert.equal(await page.evaluate(() => document.getElementById('title').textContent), 'Alpha');
      const kept = await page.evaluate(() => window.DivadiNative.invoke('show_api', { path: 'state' }));
      assert.deepEqual(kept.songs.map((song) => song.title).sort(), ['Alpha', 'Bravo']);

      // Back on its address, the device is found again on the back-off's
      // next asks: a device still starting up may refuse the first.
      divadi = await startDivadi({ again: folder, keep: true });
      await localApi(divadi);
      await stepUntil(page, () => page.evaluate(() => document.body.dataset.bandReady === 'yes'), 64_000, 'the device found again');
      await page.clock.resume();
      await select(divadi, 'Bravo');
      await shows(page, 'title', 'Bravo');

      // A logout while the device is away wipes the page and waits to sign
      // the cookie off; once the device is back, the retry does.
      await divadi.stop();
      await page.waitForFunction(() => document.body.dataset.bandReady === 'no');
      await logOut(page);
      await shows(page, 'webLoggedOutMessage', texts.localKept);
      assert.equal(await page.locator('#webLoggedOutLogin').isDisabled(), true);
      assert.equal((await browser.context.cookies()).length, 1);
      divadi = await startDivadi({ again: folder, keep: true });
      await localApi(divadi);
      await page.click('#webLoggedOutRetry');
      await shows(page, 'webLoggedOutMessage', texts.loggedOut);
      assert.deepEqual(await browser.context.cookies(), []);
      const after = await page.evaluate(() => fetch('/local/status', { cache: 'no-store' }).then((answer) => answer.json()));
      assert.equal(after.authenticated, false);
    } finally {
      try {
        if (page) await browser.finish(page);
      } finally {
        await browser?.close();
        await divadi.stop();
        await rm(folder, { recursive: true, force: true });
      }
    }
  });
}
