// The LAN page as a phone runs it, in Chromium against the real program's
// browser bridge: the desktop page's pairing QR code, read by zbarimg,
// opens the stage view and pairs, the device's song choice reaches the page,
// a reload signs in again by the stored grant, the device stopped and back
// finds the page with its library and signs it in again, and
// "bridge/revoke" ends the session with its text. Two windows of the phone
// share one stored library, and a logout in one freezes the other. A phone
// following live offers no song choice of its own while the library and
// the device's song change reach it, until it browses alone. A phone signed in by the
// band password keeps its member profile and syncs it with the maker's
// service through the program. The page comes from the built LAN copy,
// served as the maker's site would serve it.

import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { bridgeStatusWhen, certifyBridge, desktopPairing } from './support/band-bridge.mjs';
import { bandAccess, loginReply } from './support/band-login.mjs';
import { launchBrowser, limited, reloadWatched, until } from './support/browser.mjs';
import { startCloudService } from './support/cloud-service.mjs';
import { freePort, startDivadi } from './support/divadi.mjs';
import { appPath, lanCopy, makerOrigin, serveMakerSite } from './support/maker-site.mjs';
import { phoneAllow } from './support/paired-phone.mjs';
import { choiceOffers, offeredChoice, stopChoiceWatch, watchChoiceLock } from './support/choice-lock.mjs';
import { addItems, pauseAhead, selectSong, showApi } from './support/shell.mjs';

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
  loggedOut:
    'Deze webapps zijn op dit browseradres uitgelogd. Bibliotheek, profielen en instellingen op de server blijven bewaard. Andere browseradressen en toestellen worden afzonderlijk afgemeld.',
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

const select = (divadi, title) => selectSong(divadi, songs.find((entry) => entry.title === title).id);

// Readies `divadi`: the band's songs, Bravo chosen, its bridge serving; and
// a browser, kept in `opened.browser` for the clean-up, that trusts the
// bridge and is served the maker's site. Answers the band.
async function readyBand(divadi, opened) {
  const band = await certifyBridge(divadi);
  await addItems(divadi, { songs });
  await select(divadi, 'Bravo');
  opened.browser = await launchBrowser({ args: band.flags });
  await opened.browser.context.grantPermissions(['local-network-access'], { origin });
  await serveMakerSite(opened.browser.context, copy);
  await serving(divadi);
  return band;
}

// Runs `body(divadi, browser, tabs)` with a program and a browser readied
// by `readyBand`; the pages it puts in `tabs` are finished before both stop.
async function withBand(body) {
  const divadi = await startDivadi({ env: { DIVADI_BROWSER_TEST_BIND: `127.0.0.1:${await freePort()}` } });
  const opened = {};
  const tabs = [];
  try {
    await readyBand(divadi, opened);
    await body(divadi, opened.browser, tabs);
  } finally {
    try {
      for (const tab of tabs) await opened.browser.finish(tab);
    } finally {
      await opened.browser?.close();
      await divadi.stop();
    }
  }
}

test('a phone pairs by the desktop link, follows the device, signs in again and hears the withdrawal', async (t) => {
  // The bridge restarts its server on every change of its trust; a fixed
  // port keeps the stored endpoint valid across those restarts, as the
  // real port does.
  const env = { DIVADI_BROWSER_TEST_BIND: `127.0.0.1:${await freePort()}` };
  let divadi = await startDivadi({ env, keep: true });
  const folder = await mkdtemp(join(tmpdir(), 'divadi-lan-page-'));
  const opened = {};
  let desktop = null;
  let page = null;
  try {
    const band = await readyBand(divadi, opened);
    const { browser } = opened;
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
      for (const tab of [page, desktop]) if (tab) await opened.browser.finish(tab);
    } finally {
      await opened.browser?.close();
      await divadi.stop();
      for (const kept of [folder, divadi.dataFolder]) await rm(kept, { recursive: true, force: true });
    }
  }
});

const bandTitles = (page) =>
  page.evaluate(() => window.DivadiNative.invoke('show_api', { path: 'state' }).then((view) => view.songs.map((song) => song.title).sort()));
const clients = (divadi, count) => bridgeStatusWhen(divadi, (status) => status.clients === count, `${count} bridge clients`);

// Two windows of one paired phone take each of the device's library changes
// into the one stored library by compare-and-set: a burst of changes leaves
// both with the device's whole library. A logout in one freezes the other:
// its bridge session ends too.
test('two windows of a paired phone race for the stored library, and a logout in one freezes the other', (t) =>
  withBand(async (divadi, browser, tabs) => {
    // The maker's service signs the browser's web session off.
    await browser.context.route(`${origin}/api/bandapp/v1/web/logout`, (route) =>
      route.fulfill({ status: 200, contentType: 'application/json', body: '{}' }),
    );
    const allow = { allow: [/divadi\.nl\/api\//, /divadi\.local/] };
    tabs.push(await browser.newPage(t, allow));
    await tabs[0].goto((await showApi(divadi, 'bridge/pair')).url);
    await shows(tabs[0], 'webPairStatus', texts.ready);
    tabs.push(await browser.newPage(t, allow));
    await tabs[1].goto(origin + appPath);
    for (const tab of tabs) await shows(tab, 'title', 'Bravo');
    await clients(divadi, 2);

    const burst = Array.from({ length: 6 }, (_, i) => ({ id: `0a000000-0000-4000-8000-00000000001${i}`, title: `Extra ${i}` }));
    await addItems(divadi, { songs: burst });
    const all = [...songs, ...burst].map((song) => song.title).sort();
    for (const tab of tabs) await until(async () => JSON.stringify(await bandTitles(tab)) === JSON.stringify(all), 'the whole library in both windows');
    assert.equal((await showApi(divadi, 'bridge/status')).devices.length, 1);

    tabs[0].once('dialog', (dialog) => dialog.accept());
    await tabs[0].locator('#settings').click();
    await tabs[0].evaluate(() => {
      document.getElementById('webAccessSettings').open = true;
    });
    await tabs[0].click('#webLogout');
    for (const tab of tabs) await shows(tab, 'webLoggedOutMessage', texts.loggedOut);
    assert.equal(await tabs[1].evaluate(() => window.DivadiWebLoggedOut), true);
    await clients(divadi, 0);
  }));

// The follow state is known first; the library and the device's song
// change come after it, each followed by a render of the page's own that
// must not offer the song choice, not even until the banner's next render.
test('a phone following live offers no song choice of its own until it browses alone', (t) =>
  withBand(async (divadi, browser, tabs) => {
    const added = { id: '0a000000-0000-4000-8000-000000000003', title: 'Charlie' };
    const page = await browser.newPage(t, { allow: phoneAllow });
    tabs.push(page);
    await page.goto((await showApi(divadi, 'bridge/pair')).url);
    await shows(page, 'webPairStatus', texts.ready);
    await select(divadi, 'Alpha');
    await shows(page, 'title', 'Alpha');
    await page.waitForFunction(() => document.getElementById('peerBanner').textContent.startsWith('Volgt '));

    await watchChoiceLock(page);
    await addItems(divadi, { songs: [added] });
    await page.waitForFunction(() => document.querySelectorAll('#songs button.song').length === 3);
    assert.deepEqual(await choiceOffers(page), [], 'after the library arrived');
    await selectSong(divadi, added.id);
    await shows(page, 'title', 'Charlie');
    assert.deepEqual(await choiceOffers(page), [], 'after the song change');
    await stopChoiceWatch(page);

    // Browsing alone, the page's own state gives the choice back, the song
    // buttons with it.
    await page.locator('#webFollowChoice').evaluate((choice) => {
      choice.value = 'self';
      choice.dispatchEvent(new Event('change'));
    });
    await shows(page, 'peerBanner', 'Zelf bedienen · alleen op dit toestel');
    const offered = ['Alpha', 'Bravo', 'Charlie', 'next', 'previous', 'readerNext', 'readerPrevious', 'setSelect'];
    assert.deepEqual((await offeredChoice(page)).sort(), offered);
  }));

// The member profile as the program's stand-in of the maker's service holds
// it, once its revision is `revision`.
async function onlineProfile(service, revision) {
  return limited(
    (async () => {
      for (;;) {
        const found = (await service.command('profiles')).find((document) => document.revision === revision);
        if (found) return found;
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    })(),
    `online profile revision ${revision}`,
  );
}

const profileOf = (page) => page.evaluate(() => JSON.parse(JSON.stringify(window.DivadiSetlistProfile.snapshot())));
const profileAt = (page, revision, dirty) =>
  page.waitForFunction(
    ([wanted, pending]) => {
      const taken = window.DivadiSetlistProfile?.snapshot();
      return taken?.revision === wanted && taken.dirty.length === pending && taken.status !== 'syncing';
    },
    [revision, dirty],
  );
const summaryShows = (page, text) =>
  until(async () => (await page.locator('#memberProfileSummary').innerText()) === text, `the profile summary "${text}"`);
const listFont = (page) => page.evaluate(() => window.DivadiSetlistPreferences.profile().listFont);

async function setListFont(page, size) {
  await page.locator('#listFontSize').evaluate((input, value) => {
    input.value = String(value);
    input.dispatchEvent(new Event('change'));
  }, size);
}

// Runs `body` with the program linked to the stand-in of the maker's
// service, which keeps Anna's profile for the band's namespace; `body` puts
// the browser and page it opens into `opened` for the clean-up.
async function withLinkedDivadi(body) {
  const service = await startCloudService();
  const token = `divadi_token1_${'a'.repeat(64)}`;
  await service.command('device', { token, id: 'aaaaaaaa-0000-4000-8000-000000000001', name: 'Bandlaptop' });
  await service.command('profile', { token, member: 'Anna', namespace: 'band-namespace' });
  const divadi = await startDivadi({ env: { ...service.environment, DIVADI_BROWSER_TEST_BIND: `127.0.0.1:${await freePort()}` } });
  const opened = {};
  try {
    await showApi(divadi, 'cloud/connect', { code: `divadi-cloud-1|https://divadi.nl|${token}` });
    await body({ service, divadi, opened });
  } finally {
    try {
      if (opened.page) await opened.browser.finish(opened.page);
    } finally {
      await opened.browser?.close();
      await divadi.stop();
      await service.stop();
    }
  }
}

// The page's first profile takes its defaults; an edit goes out once the
// debounce has passed. Before the edit the clock stops and the test waits
// out a sync of the page's own: one that a timer or the bridge started just
// before would take the edit along at once.
async function firstSyncAndEdit(page, service, size) {
  await profileAt(page, 1, 0);
  assert.equal((await onlineProfile(service, 1)).data.preferences.setlist.listFont, 14);
  // The replica takes its new state before it tells the panel.
  await summaryShows(page, 'Anna · Profiel bijgewerkt');
  await pauseAhead(page);
  await page.evaluate(() => window.DivadiSetlistProfile.sync());
  await profileAt(page, 1, 0);
  await setListFont(page, size);
  await profileAt(page, 1, 1);
  await page.clock.runFor(400);
  await profileAt(page, 2, 0);
  assert.equal((await onlineProfile(service, 2)).data.preferences.setlist.listFont, size);
}

test('a phone signed in by the band password keeps and syncs its member profile through the program', (t) =>
  withLinkedDivadi(async ({ service, divadi, opened }) => {
    const band = await certifyBridge(divadi);
    const browser = await launchBrowser({ args: band.flags });
    opened.browser = browser;
    await browser.context.clock.install();
    await browser.context.grantPermissions(['local-network-access'], { origin });
    await serveMakerSite(browser.context, copy);
    // The service knows this browser already: its silent login answers.
    await browser.context.route(`${origin}/api/bandapp/v1/web/login`, (route) =>
      route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(loginReply(band, JSON.parse(route.request().postData()), 'Anna')) }),
    );
    await serving(divadi);

    const page = await browser.newPage(t, { allow: [/divadi\.nl\/api\//, /divadi\.local/] });
    opened.page = page;
    await page.goto(origin + appPath);
    await shows(page, 'webBridgeStatus', `Verbonden met ${band.host}`);
    // The silent login tells the profile of the new access only after
    // storing it, when a first sync may have run already; the profile then
    // looks up its member again.
    await page.waitForFunction(() => localStorage.getItem('divadi-access-setlist') !== null);
    await firstSyncAndEdit(page, service, 18);
    assert.equal(await text(page, 'setlistProfileStatus'), 'Profiel bijgewerkt');

    // The service refuses the next write: the edit stays on this phone,
    // across a reload, until the service takes it.
    await service.command('answer', { key: 'PUT member-profile', status: 503, body: '{"error":"onderhoud"}' });
    await setListFont(page, 20);
    await page.clock.runFor(400);
    await page.waitForFunction(() => window.DivadiSetlistProfile.snapshot().status === 'offline');
    await page.clock.resume();
    await reloadWatched(page);
    await shows(page, 'webBridgeStatus', `Verbonden met ${band.host}`);
    await profileAt(page, 2, 1);
    assert.equal(await listFont(page), 20);
    await service.command('forget', { key: 'PUT member-profile' });
    await page.evaluate(() => window.dispatchEvent(new Event('online')));
    await profileAt(page, 3, 0);
    assert.equal((await onlineProfile(service, 3)).data.preferences.setlist.listFont, 20);
    assert.deepEqual((await profileOf(page)).recovery, []);
  }));

// In local mode the page comes from the program's own local API, signed in
// by a local access ticket of another bridge of the band; the profile goes
// through /local/member-profile and its journal through
// /local/member-profile/lan.
test('a page of the local API keeps and syncs its member profile through the local routes', (t) =>
  withLinkedDivadi(async ({ service, divadi, opened }) => {
    const band = await certifyBridge(divadi);
    const { local_port: port } = await showApi(divadi, 'bridge/status');
    const { local_ticket: ticket } = bandAccess(band, { browser: crypto.randomUUID(), publicKey: '', service: 'setlist' });
    opened.browser = await launchBrowser();
    await opened.browser.context.clock.install();
    const page = await opened.browser.newPage(t);
    opened.page = page;
    await page.goto(`http://127.0.0.1:${port}/#local=${encodeURIComponent(JSON.stringify(ticket))}`);
    await firstSyncAndEdit(page, service, 22);
    assert.equal(await listFont(page), 22);
  }));
