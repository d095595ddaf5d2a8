// The band network, online library and web bridge screens on the desktop
// page against real headless programs: two devices of one band (leading,
// following, the leader notice on the page's clock, a peer status that
// raced a switch to "self"), the online library against the loopback
// stand-in of the maker's service, and the web bridge with a browser that
// pairs by its pairing code as zbarimg reads it from a screenshot. The
// follower's song choice stays locked while the leader's library and song
// change reach it, and comes back when it chooses alone. The file
// runs inside a network namespace of its own (support/in-namespace.sh, named
// in the CMake file), so the programs bind the band's own port and announce
// what they announce without reaching the machine's network.

import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { certifyBridge, desktopPairing } from './support/band-bridge.mjs';
import { launchBrowser, limited, reloadWatched, until } from './support/browser.mjs';
import { startCloudService } from './support/cloud-service.mjs';
import { freePort } from './support/divadi.mjs';
import { lanCopy, serveMakerSite } from './support/maker-site.mjs';
import { pairedText, phoneAllow } from './support/paired-phone.mjs';
import { choiceOffers, offeredChoice, stopChoiceWatch, watchChoiceLock } from './support/choice-lock.mjs';
import { addItems, onClock, pauseAhead, selectSong, settled, showApi, withDivadi } from './support/shell.mjs';

let browser;

before(async () => {
  assert.equal(process.env.DIVADI_UI_NETNS, '1', 'run this file through ui/tests/support/in-namespace.sh');
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

const text = (page, id) => page.locator(`#${id}`).textContent();

// Waits until the element's text is `expected` (a text, or a pattern),
// shown or not; a timeout names what it read instead.
async function shows(page, id, expected) {
  const [source, exact] = expected instanceof RegExp ? [expected.source, false] : [expected, true];
  try {
    await page.waitForFunction(
      ([name, wanted, whole]) => {
        const found = document.getElementById(name)?.textContent ?? '';
        return whole ? found === wanted : new RegExp(wanted).test(found);
      },
      [id, source, exact],
    );
  } catch (error) {
    throw new Error(`#${id} reads "${await text(page, id)}", not ${expected}: ${error.message}`);
  }
}

// Opens the settings at the section `id`.
async function openSection(page, id) {
  await page.locator('#settings').click();
  await page.evaluate((name) => {
    document.getElementById(name).open = true;
  }, id);
}

// Answers the next peer status the page asks for only when `release` is
// called, with what the program said when it was asked.
async function holdPeerStatus(page) {
  let held = null;
  let caught;
  const asked = new Promise((resolve) => (caught = resolve));
  const handler = async (route) => {
    const body = JSON.parse(route.request().postData() || '{}');
    if (body.path !== 'peer/status' || held) return route.fallback();
    held = { route, response: await route.fetch() };
    caught();
  };
  await page.route('**/invoke/show_api', handler);
  await limited(asked, 'a peer status poll');
  return async () => {
    await held.route.fulfill({ response: held.response });
    await page.unroute('**/invoke/show_api', handler);
  };
}

const bandSongs = [
  { id: '0c000000-0000-4000-8000-000000000001', title: 'Alpha' },
  { id: '0c000000-0000-4000-8000-000000000002', title: 'Bravo' },
];

test('two devices of one band: leading, following, the leader notice and a raced answer', async (t) => {
  // This test puts a page on Playwright's clock, which holds for the whole
  // browser: it has a browser of its own.
  const browser = await launchBrowser();
  t.after(() => browser.close());
  // One loopback address with two ports: a device learns the other's
  // address from where its connection came from, which on loopback is
  // 127.0.0.1 whatever address the other bound. One discovery port cannot
  // serve both, so they meet by seeds.
  const [drumsAt, bassAt] = ['127.0.0.1:17768', '127.0.0.1:17868'];
  const band = (address) => ({ env: { DIVADI_PEER_TEST_BIND: address, DIVADI_PEER_TEST_DISCOVERY: '0' } });
  await withDivadi(t, browser, band(drumsAt), async (drums, openDrums) => {
    await withDivadi(t, browser, band(bassAt), async (bass) => {
      await showApi(drums, 'peer/create', { name: 'Drums', seeds: [bassAt] });
      const { code } = await showApi(drums, 'peer/code');
      await showApi(bass, 'peer/join', { name: 'Bas', code, seeds: [drumsAt] });
      await until(async () => (await showApi(bass, 'peer/status')).peers.some((peer) => peer.online), 'the band connected');

      // The device that made the band leads, the other follows it live:
      // its song list, steps and set choice wait for the leader.
      const leader = await openDrums();
      await shows(leader, 'peerBanner', 'Jij kiest · de band volgt jou');
      await openSection(leader, 'peerPanel');
      await shows(leader, 'peerLead', 'JIJ BENT DE LEIDER');
      assert.equal(await leader.locator('#peerLead').isDisabled(), true);
      const follower = await browser.newPage(t);
      await follower.goto(bass.pageUrl);
      await shows(follower, 'peerBanner', 'Volgt Drums');
      assert.equal(await follower.locator('#setSelect').isDisabled(), true);
      assert.deepEqual(await follower.locator('#peerDevices li').allTextContents(), [
        'Dit toestel · app actief',
        'Drums · Verbonden · deelt nummerkeuze',
      ]);

      // The leader's library and song change reach a follower that knows
      // it follows: each render they bring leaves its song choice locked.
      await watchChoiceLock(follower);
      await addItems(drums, { songs: bandSongs });
      await follower.waitForFunction(() => document.querySelectorAll('#songs button.song').length === 2);
      assert.deepEqual(await choiceOffers(follower), [], 'after the library arrived');
      await selectSong(drums, bandSongs[1].id);
      await shows(follower, 'title', 'Bravo');
      assert.deepEqual(await choiceOffers(follower), [], 'after the song change');
      await stopChoiceWatch(follower);

      const choose = async (page, mode) => {
        await page.evaluate((value) => {
          document.getElementById('peerResult').textContent = '';
          const choice = document.getElementById('peerMode');
          choice.value = value;
          choice.dispatchEvent(new Event('change'));
        }, mode);
        await shows(page, 'peerResult', 'Nummerkeuze opgeslagen.');
      };

      // An answer asked before the switch to "self" is not shown after it.
      const release = await holdPeerStatus(follower);
      await choose(follower, 'self');
      await follower.evaluate(() => {
        window.shownStates = [];
        new MutationObserver(() => window.shownStates.push(document.getElementById('peerState').textContent)).observe(
          document.getElementById('peerState'),
          { childList: true, characterData: true, subtree: true },
        );
      });
      await release();
      await settled(follower);
      await shows(follower, 'peerBanner', 'Zelf bedienen · alleen op dit toestel');
      assert.deepEqual((await follower.evaluate(() => window.shownStates)).filter((state) => state.startsWith('Volg')), []);
      const offered = ['Alpha', 'Bravo', 'next', 'previous', 'readerNext', 'readerPrevious', 'setSelect'];
      assert.deepEqual((await offeredChoice(follower)).sort(), offered);

      // A band device that neither leads nor follows chooses alone (the
      // program reports it as private browsing).
      await choose(leader, 'self');
      await shows(leader, 'peerBanner', 'Zelf bedienen · alleen op dit toestel');
      await shows(leader, 'peerLead', 'MIJ VOLGEN');

      // Following again, on the page's clock: when the leader takes the
      // lead anew, the notice shows 8 s.
      await choose(follower, 'follow');
      await onClock(follower);
      await pauseAhead(follower);
      await leader.locator('#peerLead').click();
      await shows(leader, 'peerLead', 'JIJ BENT DE LEIDER');
      const notice = follower.locator('#peerLeaderNotice');
      // Small steps, so the notice is seen within 100 ms of showing and the
      // 7.5 s below stays inside its 8 s.
      await until(async () => {
        await follower.clock.runFor(100);
        return !(await notice.evaluate((node) => node.classList.contains('hidden')));
      }, 'the follow notice');
      assert.equal(await notice.textContent(), 'Je volgt nu Drums.');
      await follower.clock.runFor(7_500);
      assert.equal(await notice.evaluate((node) => node.classList.contains('hidden')), false);
      await follower.clock.runFor(600);
      assert.equal(await notice.evaluate((node) => node.classList.contains('hidden')), true);
      await browser.finish(follower);
    });
  });
});

test('the online library off and on the maker\'s service', async (t) => {
  const service = await startCloudService();
  t.after(() => service.stop());
  const token = `divadi_token1_${'c'.repeat(64)}`;
  await service.command('device', { token, id: 'cccccccc-0000-4000-8000-000000000003', name: 'Anna' });
  await withDivadi(t, browser, { env: service.environment }, async (divadi, open) => {
    const page = await open();
    assert.equal(await text(page, 'cloudState'), 'Nog niet aangemeld.');
    assert.equal(await page.locator('#cloudEnabled').isDisabled(), true);
    assert.match(await text(page, 'firstStatus'), /^Meld je aan met het bandwachtwoord\. .* Aanmelden kan hieronder of in Instellingen\.$/);

    await showApi(divadi, 'cloud/connect', { code: `divadi-cloud-1|https://divadi.nl|${token}` });
    // The page's own calls (the member profile's, for one) may be in flight.
    await reloadWatched(page);
    await shows(page, 'cloudState', /^Anna · Bijgewerkt \d/);
    assert.match(await text(page, 'firstStatus'), /^Je bibliotheek wordt automatisch bijgewerkt\. /);
    await openSection(page, 'cloudPanel');
    await page.locator('#cloudEnabled').uncheck();
    await shows(page, 'cloudState', /Online bijwerken staat uit\.$/);
    assert.equal((await showApi(divadi, 'cloud/status')).enabled, false);
  });
});

test('the web bridge: off, not set up, a paired browser by its pairing code, and one withdrawn', async (t) => {
  const folder = await mkdtemp(join(tmpdir(), 'divadi-bridge-screen-'));
  t.after(() => rm(folder, { recursive: true, force: true }));
  const env = { DIVADI_BROWSER_TEST_BIND: `127.0.0.1:${await freePort()}` };
  await withDivadi(t, browser, { env }, async (divadi, open) => {
    const page = await open();
    await shows(page, 'webBridgeState', 'Meld deze app aan met het bandwachtwoord. De webverbinding wordt daarna automatisch ingericht.');
    await openSection(page, 'webBridgePanel');
    assert.equal(await page.locator('#webBridgeOpen').getAttribute('href'), 'https://divadi.nl/apps/zezododa/');
    // Without the band's certificate the program makes no pairing code.
    await page.locator('#webBridgePair').click();
    await shows(page, 'webBridgeResult', 'Verbind deze app thuis eenmaal met de online bibliotheek om de webbrug in te richten');
    assert.equal(await page.locator('#webBridgeCode').isHidden(), true);
    await page.locator('#webBridgeEnabled').uncheck();
    await shows(page, 'webBridgeState', 'Webverbinding staat uit.');
    assert.equal((await showApi(divadi, 'bridge/status')).enabled, false);
    await page.locator('#webBridgeEnabled').check();

    // Set up by the band's certificate, the program's pairing code opens
    // the stage view in another browser, which pairs.
    const band = await certifyBridge(divadi);
    await shows(page, 'webBridgeState', 'Gereed · 0 webapparaten verbonden');
    const paired = page.waitForResponse(
      (response) => response.url().endsWith('/invoke/show_api') && JSON.parse(response.request().postData() || '{}').path === 'bridge/pair',
    );
    const { read, shown } = await desktopPairing(page, folder);
    assert.equal(read, shown);
    const { ok: code } = await (await paired).json();
    assert.equal(read, code.url);
    const time = new Date(code.expires * 1000).toLocaleTimeString('nl-NL', { hour: '2-digit', minute: '2-digit' });
    assert.equal(await text(page, 'webBridgeExpiry'), `Geldig tot ${time}`);
    // The code is a picture: no markup of it is in the page.
    assert.equal(await page.locator('#webBridgePanel svg').count(), 0);

    const phones = await launchBrowser({ args: band.flags });
    t.after(() => phones.close());
    await phones.context.grantPermissions(['local-network-access'], { origin: new URL(read).origin });
    await serveMakerSite(phones.context, lanCopy(process.env.DIVADI_EXECUTABLE));
    const phone = await phones.newPage(t, { allow: phoneAllow });
    await phone.goto(read);
    await phone.waitForFunction((wanted) => document.getElementById('webPairStatus')?.textContent === wanted, pairedText);
    await shows(page, 'webBridgeState', 'Gereed · 1 webapparaten verbonden');
    await until(async () => (await page.locator('#webBridgeDevices li').allTextContents()).join() === 'Mijn webapp', 'the paired browser listed');

    // A withdrawn browser stays in the program's list, marked so, and is
    // no longer shown; its session ends.
    const [device] = (await showApi(divadi, 'bridge/status')).devices;
    await showApi(divadi, 'bridge/revoke', { id: device.id });
    await shows(page, 'webBridgeState', 'Gereed · 0 webapparaten verbonden');
    await until(async () => (await page.locator('#webBridgeDevices li').count()) === 0, 'the withdrawn browser unlisted');
    const listed = (await showApi(divadi, 'bridge/status')).devices;
    assert.deepEqual(listed.map((entry) => [entry.name, entry.revoked]), [['Mijn webapp', true]]);
    await phones.finish(phone);

    // A browser's name is shown as text, beside its member: the program
    // takes both from a band password login, which this test does not
    // make, so this one status is the page's own.
    const named = {
      ...(await showApi(divadi, 'bridge/status')),
      clients: 1,
      devices: [{ ...device, name: '<b>Tablet</b>', member: 'Bram', revoked: false }],
    };
    await page.route('**/invoke/show_api', async (route) => {
      if (JSON.parse(route.request().postData() || '{}').path !== 'bridge/status') return route.fallback();
      await route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ ok: named }) });
    });
    await until(async () => (await page.locator('#webBridgeDevices li').allTextContents()).join() === '<b>Tablet</b> · Bram', 'the named browser listed');
    assert.equal(await page.locator('#webBridgeDevices b').count(), 0);
  });
});
