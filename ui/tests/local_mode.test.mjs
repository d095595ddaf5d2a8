// The LAN page in local mode, in Chromium against the real program: the
// page the device's local API serves takes the access ticket of its address
// for a session cookie, leaves no ticket in the address, shows the device's
// library and follows its song choice over /local/ws in two windows, and a
// logout in one ends the cookie session at the device and stops the other.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { certifyBridge } from './support/band-bridge.mjs';
import { launchBrowser, limited } from './support/browser.mjs';
import { freePort, startDivadi } from './support/divadi.mjs';
import { addItems, selectSong, showApi } from './support/shell.mjs';

const songs = [
  { id: '0b000000-0000-4000-8000-000000000001', title: 'Alpha' },
  { id: '0b000000-0000-4000-8000-000000000002', title: 'Bravo' },
];

const select = (divadi, title) => selectSong(divadi, songs.find((entry) => entry.title === title).id);

// The local API's port once it listens.
function localPort(divadi) {
  return limited(
    (async () => {
      for (;;) {
        const { local_port: port } = await showApi(divadi, 'bridge/status');
        if (port) return port;
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    })(),
    'local API listening',
  );
}

const texts = {
  loggedOut:
    'Deze webapps zijn op dit browseradres uitgelogd. Bibliotheek, profielen en instellingen op de server blijven bewaard. Andere browseradressen en toestellen worden afzonderlijk afgemeld.',
};

const shows = (page, id, expected) =>
  page.waitForFunction(([element, wanted]) => document.getElementById(element)?.textContent === wanted, [id, expected]);

test('a local page signs in by its ticket and follows the device', async (t) => {
  const divadi = await startDivadi({ env: { DIVADI_BROWSER_TEST_BIND: `127.0.0.1:${await freePort()}` } });
  let browser = null;
  let page = null;
  let other = null;
  try {
    const band = await certifyBridge(divadi);
    await addItems(divadi, { songs });
    await select(divadi, 'Bravo');
    const origin = `http://127.0.0.1:${await localPort(divadi)}`;
    browser = await launchBrowser();
    // This device has no online library, so the member profile's read
    // answers 502 "Online bibliotheek niet gekoppeld", which the page takes
    // as offline.
    const unlinked = { allow: [/\/local\/member-profile\)?$/] };
    page = await browser.newPage(t, unlinked);
    await page.goto(`${origin}/#local=${encodeURIComponent(JSON.stringify(band.ticket))}`);
    await shows(page, 'title', 'Bravo');
    assert.equal(page.url(), origin + '/');
    const cookies = await browser.context.cookies();
    assert.deepEqual(cookies.map((cookie) => [cookie.name, cookie.httpOnly]), [['divadi_local_setlist_v1', true]]);

    // A second window signs in by the cookie alone; both windows take the
    // device's next choice into the one stored library at once.
    other = await browser.newPage(t, unlinked);
    await other.goto(origin + '/');
    await shows(other, 'title', 'Bravo');
    await select(divadi, 'Alpha');
    for (const tab of [page, other]) {
      await shows(tab, 'title', 'Alpha');
      await tab.waitForFunction(() => document.getElementById('peerBanner').textContent.startsWith('Volgt '));
    }

    // The logout signs the cookie off at the device and wipes the page's data.
    page.once('dialog', (dialog) => dialog.accept());
    await page.locator('#settings').click();
    await page.evaluate(() => {
      document.getElementById('webLogoutSettings').open = true;
    });
    await page.click('#webLogout');
    for (const tab of [page, other]) await shows(tab, 'webLoggedOutMessage', texts.loggedOut);
    assert.equal(await page.locator('#webLoggedOutLogin').isEnabled(), true);
    // The other window stopped its work too.
    assert.equal(await other.evaluate(() => window.DivadiWebLoggedOut), true);
    const after = await page.evaluate(() => fetch('/local/status', { cache: 'no-store' }).then((answer) => answer.json()));
    assert.equal(after.authenticated, false);
    assert.deepEqual(await browser.context.cookies(), []);
  } finally {
    try {
      for (const tab of [page, other]) if (tab) await browser.finish(tab);
    } finally {
      await browser?.close();
      await divadi.stop();
    }
  }
});
