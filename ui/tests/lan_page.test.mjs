// The LAN page as a phone runs it, in Chromium against the real program's
// browser bridge: the desktop page's pairing QR code, read by zbarimg,
// opens the stage view and pairs, the device's song choice reaches the page,
// a reload signs in again by the stored grant, the device stopped and back
// finds the page with its library and signs it in again, and
// "bridge/revoke" ends the session with its text. The page comes from the
// built LAN copy, served as the maker's site would serve it.

import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { certifyBridge } from './support/band-bridge.mjs';
import { launchBrowser, limited, reloadWatched } from './support/browser.mjs';
import { freePort, startDivadi } from './support/divadi.mjs';
import { appPath, lanCopy, makerOrigin, serveMakerSite } from './support/maker-site.mjs';
import { addItems, selectSong, showApi } from './support/shell.mjs';
import { zbar } from './support/zbar.mjs';

const executable = process.env.DIVADI_EXECUTABLE;
assert.ok(executable, 'DIVADI_EXECUTABLE must name the program');
const copy = lanCopy(executable);
const origin = makerOrigin;

const songs = [
  { id: '0a000000-0000-4000-8000-000000000001', title: 'Alpha' },
  { id: '0a000000-0000-4000-8000-000000000002', title: 'Bravo' },
];
const texts = {
  ready: 'Klaar. Je bibliotheek is opgeslagen en dit apparaat volgt automatisch zodra de bandleider deelt.',
  revoked: 'Webkoppeling is gestopt of ingetrokken',
  follows: 'Dit apparaat volgt de nummerkeuze van de band.',
  oneBrowser: 'Gereed · 1 webapparaten verbonden',
};

const text = (page, id) => page.evaluate((element) => document.getElementById(element)?.textContent ?? null, id);
const shows = (page, id, expected) =>
  page.waitForFunction(([element, wanted]) => document.getElementById(element)?.textContent === wanted, [id, expected]);

// Until the server, restarted by the new certificate, serves again.
function serving(divadi) {
  return limited(
    (async () => {
      while (!(await showApi(divadi, 'bridge/status')).ready) await new Promise((resolve) => setTimeout(resolve, 50));
    })(),
    'bridge/status',
  );
}

// The desktop page's KOPPEL EEN BROWSER: its QR code as a screenshot,
// read by zbarimg, and the link shown beside it.
async function desktopPairing(desktop, folder) {
  await desktop.locator('#settings').click();
  await desktop.evaluate(() => {
    document.getElementById('webBridgePanel').open = true;
  });
  await desktop.locator('#webBridgePair').click();
  await desktop.locator('#webBridgeCode').waitFor();
  await desktop.locator('#webBridgeQr').evaluate((image) => image.decode());
  const shot = join(folder, 'pairing.png');
  await desktop.locator('#webBridgeQr').screenshot({ path: shot });
  return { read: zbar(shot), shown: await text(desktop, 'webBridgeLink') };
}

const select = (divadi, title) => selectSong(divadi, songs.find((entry) => entry.title === title).id);

test('a phone pairs by the desktop link, follows the device, signs in again and hears the withdrawal', async (t) => {
  // The bridge restarts its server on every change of its trust; a fixed
  // port keeps the stored endpoint valid across those restarts, as the
  // real port does.
  const env = { DIVADI_BROWSER_TEST_BIND: `127.0.0.1:${await freePort()}` };
  let divadi = await startDivadi({ env, keep: true });
  const folder = await mkdtemp(join(tmpdir(), 'divadi-lan-page-'));
  let browser = null;
  let desktop = null;
  let page = null;
  try {
    const band = await certifyBridge(divadi);
    await addItems(divadi, { songs });
    await select(divadi, 'Bravo');
    browser = await launchBrowser({ args: band.flags });
    await browser.context.grantPermissions(['local-network-access'], { origin });
    await serveMakerSite(browser.context, copy);
    await serving(divadi);
    desktop = await browser.newPage(t);
    await desktop.goto(divadi.pageUrl);
    await desktop.waitForFunction(() => !document.getElementById('setSelect').disabled);
    const { read, shown } = await desktopPairing(desktop, folder);
    assert.equal(read, shown);
    assert.ok(read.startsWith(`${origin}${appPath}#koppelen=`), read);

    page = await browser.newPage(t, { allow: [/divadi\.nl\/api\//, /divadi\.local/] });
    await page.goto(read);
    await shows(page, 'webPairStatus', texts.ready);
    await shows(page, 'title', 'Bravo');
    assert.equal(page.url(), origin + appPath);
    assert.equal(await text(page, 'webBridgeStatus'), `Verbonden met ${band.host}`);
    const devices = (await showApi(divadi, 'bridge/status')).devices;
    assert.deepEqual(devices.map((device) => [device.name, device.revoked]), [['Mijn webapp', false]]);
    await shows(desktop, 'webBridgeState', texts.oneBrowser);

    // The device's choice reaches the page; following live, the page's own
    // song controls are locked.
    await select(divadi, 'Alpha');
    await shows(page, 'title', 'Alpha');
    await page.waitForFunction(() => document.getElementById('peerBanner').textContent.startsWith('Volgt '));
    assert.equal(await page.evaluate(() => document.getElementById('next').disabled), true);
    const stepped = await page.evaluate(() =>
      window.DivadiNative.invoke('show_api', { path: 'song/step', body: { direction: 1 } }).then(() => 'stepped', (error) => error.message),
    );
    assert.equal(stepped, texts.follows);

    // A reload signs in with the stored grant: no second pairing.
    await reloadWatched(page);
    await page.waitForFunction((host) => document.getElementById('webBridgeStatus')?.textContent === `Verbonden met ${host}`, band.host);
    await select(divadi, 'Bravo');
    await shows(page, 'title', 'Bravo');
    assert.equal((await showApi(divadi, 'bridge/status')).devices.length, 1);

    // The device stopped and back: the page keeps its library meanwhile
    // and signs in again by itself.
    await browser.finish(desktop);
    desktop = null;
    await divadi.stop();
    await page.waitForFunction((host) => document.getElementById('webBridgeStatus').textContent !== `Verbonden met ${host}`, band.host);
    assert.equal(await text(page, 'title'), 'Bravo');
    divadi = await startDivadi({ env, again: divadi.dataFolder });
    await page.waitForFunction((host) => document.getElementById('webBridgeStatus').textContent === `Verbonden met ${host}`, band.host);
    await select(divadi, 'Alpha');
    await shows(page, 'title', 'Alpha');

    await showApi(divadi, 'bridge/revoke', { id: devices[0].id });
    await shows(page, 'webBridgeStatus', texts.revoked);
  } finally {
    try {
      for (const opened of [page, desktop]) if (opened) await browser.finish(opened);
    } finally {
      await browser?.close();
      await divadi.stop();
      for (const kept of [folder, divadi.dataFolder]) await rm(kept, { recursive: true, force: true });
    }
  }
});
