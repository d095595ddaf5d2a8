// The song preset menu beside the cue bar and the Android MIDI route fields,
// in Chromium against the real headless program. The long press and the
// Android status poll run on Playwright's clock.

import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, saveScreenshot } from './support/browser.mjs';
import { startDivadi } from './support/divadi.mjs';
import { listenUdp, readOsc } from './support/udp_listener.mjs';

const songId = '11111111-1111-4111-8111-111111111111';
const ids = {
  intro: '22222222-2222-4222-8222-222222222222',
  chorus: '33333333-3333-4333-8333-333333333333',
  solo: '44444444-4444-4444-8444-444444444444',
  gp50: '55555555-5555-4555-8555-555555555555',
  gp50Route: '66666666-6666-4666-8666-666666666666',
  tone: '77777777-7777-4777-8777-777777777777',
};

function show(divadi, path, body = {}) {
  return divadi.invoke('show_api', { path, body });
}

function preset(id, name, { address, pinned = false, steps = [] }) {
  return {
    id,
    name,
    steps,
    trigger: {
      active: true, pinned, pinned_breaks: false, pinned_pauses: false, attached: [],
      osc: address ? [{ device: 'Mixer', address, value: null }] : [],
    },
    source_fields: {},
    blocked_reason: null,
  };
}

async function confirmSend(page, text) {
  await page.waitForSelector('#outputConfirmation:not(.hidden)');
  assert.equal(await page.textContent('#outputConfirmationText'), text);
  await page.click('#outputConfirm');
  await page.waitForSelector('#outputConfirmation.hidden', { state: 'attached' });
}

describe('song preset menu', () => {
  let divadi;
  let browser;
  let gear;

  before(async () => {
    gear = await listenUdp();
    divadi = await startDivadi();
    await show(divadi, 'preset/save', { preset: preset(ids.intro, 'Intro', { address: '/intro' }), heads: [] });
    await show(divadi, 'preset/save', { preset: preset(ids.chorus, 'Refrein', { address: '/chorus' }), heads: [] });
    await show(divadi, 'preset/save', { preset: preset(ids.solo, 'Solo', { address: '/solo', pinned: true }), heads: [] });
    await show(divadi, 'song/edit', { song: { id: songId, title: 'Alpha', presets: [ids.intro, ids.chorus, ids.solo] }, heads: [] });
    await show(divadi, 'song/select', { id: songId, index: 0 });
    await show(divadi, 'output/routes', {
      routes: [{ key: 'osc:Mixer', name: 'Mixer', transport: 'osc', host: '127.0.0.1', port: gear.port, service: null, broadcast: false }],
    });
    await show(divadi, 'output/arm');
    // The clock belongs to the whole browser, so this file has its own.
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await divadi?.stop();
    await gear?.close();
  });

  // A long press opens the menu without sending; each step is sent only
  // after the confirmation, and the position moves once it went out, until
  // the last navigable preset stops VOLGENDE without wrap.
  test('long press opens the menu and the presets are stepped through', async (t) => {
    const page = await browser.newPage(t);
    await page.clock.install();
    const prepares = [];
    page.on('request', (request) => {
      if (request.url().endsWith('/invoke/show_api') && JSON.parse(request.postData()).path === 'output/prepare') prepares.push(request);
    });
    await page.goto(divadi.pageUrl);
    await page.waitForFunction(() => !document.getElementById('sendCues').disabled && document.getElementById('sendCues').textContent === 'MIDI VERSTUREN');
    assert.equal(await page.getAttribute('#sendCues', 'title'), 'Tik om MIDI te versturen; houd ingedrukt voor presets');

    await page.hover('#sendCues');
    await page.mouse.down();
    await page.clock.runFor(600);
    await page.mouse.up();
    await page.waitForSelector('#presetMenu[open]');
    await sleep(200);
    assert.equal(await page.isVisible('#outputConfirmation'), false);
    assert.equal(prepares.length, 0, 'a long press sends nothing');
    assert.equal(await page.textContent('#presetMenuHint'), 'Nog geen presetpositie op dit apparaat. VOLGENDE begint bij de eerste actieve preset.');
    assert.deepEqual(await page.evaluate(() => [...document.getElementById('presetMenuChoice').options].map((o) => o.textContent)), [
      'Intro', 'Refrein', 'Solo · vastgepind',
    ]);
    assert.equal(await page.isDisabled('#presetMenuPrevious'), true);
    await saveScreenshot(page, 'preset-menu');

    await page.click('#presetMenuNext');
    await confirmSend(page, 'Alpha · Intro: 1 berichten naar Mixer. Nu versturen?');
    await page.waitForFunction(() => document.getElementById('outputHistory').textContent.includes('Aan bestemming verstuurd'));
    assert.deepEqual(gear.datagrams.map((d) => readOsc(d).address), ['/intro']);

    // The position moves with the status poll after the send.
    await page.clock.runFor(800);
    await page.click('#presetMenuOpen');
    await page.waitForFunction(() => document.getElementById('presetMenuHint').textContent === 'Presetpositie: Intro.');
    await page.click('#presetMenuNext');
    await confirmSend(page, 'Alpha · Refrein: 1 berichten naar Mixer. Nu versturen?');
    await page.waitForFunction(() => (document.getElementById('outputHistory').textContent.match(/Aan bestemming verstuurd/g) || []).length === 2);
    await page.clock.runFor(800);
    await page.click('#presetMenuOpen');
    await page.waitForFunction(() => document.getElementById('presetMenuHint').textContent === 'Presetpositie: Refrein.');
    assert.equal(await page.isDisabled('#presetMenuNext'), true, 'the last navigable preset without wrap');
    assert.equal(await page.isDisabled('#presetMenuPrevious'), false);

    await page.selectOption('#presetMenuChoice', ids.solo);
    await page.click('#presetMenuSend');
    await confirmSend(page, 'Alpha · Solo: 1 berichten naar Mixer. Nu versturen?');
    await page.waitForFunction(() => (document.getElementById('outputHistory').textContent.match(/Aan bestemming verstuurd/g) || []).length === 3);
    assert.deepEqual(gear.datagrams.map((d) => readOsc(d).address), ['/intro', '/chorus', '/solo']);
  });
});

describe('Android MIDI routes', () => {
  let divadi;
  let browser;

  before(async () => {
    divadi = await startDivadi();
    await show(divadi, 'midi/device/save', {
      id: ids.gp50, name: 'GP-50', channel: 1, numbering: '0..127', enabled: true,
      destination: { id: ids.gp50Route, name: 'GP-50 via Android', transport: 'android_midi' }, heads: [],
    });
    const step = { device: ids.gp50, delay_ms: 0, message: { kind: 'program', channel: 1, bank_msb: null, bank_lsb: null, program: 5 } };
    await show(divadi, 'preset/save', { preset: preset(ids.tone, 'Klank', { steps: [step] }), heads: [] });
    await show(divadi, 'song/edit', { song: { id: songId, title: 'Alpha', presets: [ids.tone] }, heads: [] });
    await show(divadi, 'song/select', { id: songId, index: 0 });
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await divadi?.stop();
  });

  // The page, its clock paused before the editor opens, so that no status
  // poll runs (and puts its line over the one a test reads) until the test
  // moves the clock.
  async function openPausedPage(t) {
    const page = await browser.newPage(t);
    // The clock is the context's: an earlier test of this file left it paused.
    await page.clock.install();
    await page.clock.resume();
    await page.goto(divadi.pageUrl);
    await page.waitForFunction(() => !document.getElementById('settings').disabled);
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
    return page;
  }

  // The route is refused with its reason until it names a fall-back; kept,
  // it stays dormant here: a send to it is refused before anything is
  // prepared.
  test('an Android route is refused, then kept and dormant', async (t) => {
    const page = await openPausedPage(t);
    await page.click('#settings');
    await page.click('#outputPanel > summary');
    await page.selectOption('#outputSource', `midi:destination:${ids.gp50Route}`);
    assert.equal(await page.isVisible('#outputAndroidFields'), true);
    assert.equal(await page.isVisible('#outputNetworkFields'), false);
    assert.equal(await page.inputValue('#androidBleName'), 'GP-50 BLE');
    assert.equal(await page.inputValue('#androidUsbChoice'), 'name:GP-50');

    const refusals = [
      ['', 'GP-50 BLE', 'name:GP-50', '0', 'Geef de route een naam'],
      ['GP-50', '', '', '0', 'Kies Bluetooth-MIDI of een USB-terugval'],
      ['GP-50', '', 'name:GP-50', '32', 'Kies een MIDI-ingang van 0 tot en met 31'],
    ];
    for (const [name, ble, usb, port, message] of refusals) {
      await page.fill('#outputRouteName', name);
      await page.fill('#androidBleName', ble);
      await page.selectOption('#androidUsbChoice', usb);
      await page.fill('#androidPort', port);
      await page.click('#outputSaveRoute');
      assert.equal(await page.textContent('#outputResult'), message);
    }
    assert.deepEqual((await show(divadi, 'output/status')).routes, []);

    await page.fill('#androidPort', '0');
    await page.click('#outputSaveRoute');
    await page.waitForFunction(() => document.getElementById('outputResult').textContent === 'Android-MIDI-route opgeslagen. Er is niets verstuurd.');
    const [route] = (await show(divadi, 'output/status')).routes;
    assert.deepEqual(route, {
      android: { ble_address: null, ble_name: null, port: 0, usb_id: null, usb_name: 'GP-50' },
      broadcast: false, host: null, key: `midi:destination:${ids.gp50Route}`, name: 'GP-50', port: 0, service: null, transport: 'android_midi',
    });
    await page.waitForFunction(() => document.getElementById('outputRoutes').textContent.includes('GP-50 · Bluetooth / USB op dit toestel'));

    await page.click('#androidRefresh');
    await page.waitForFunction(() => document.getElementById('androidStatus').textContent === 'Bluetooth/USB-MIDI wordt uitgevoerd door de Android-app op dit toestel.');
    await page.click('#androidScan');
    assert.equal(await page.textContent('#androidStatus'), 'Open deze instellingen in de Android-app.');
    await saveScreenshot(page, 'android-route');

    await page.click('#outputArm');
    await page.waitForFunction(() => document.getElementById('outputState').textContent.startsWith('Uitvoer AAN'));
    await page.locator('#outputResult').evaluate((line) => {
      line.textContent = '';
    });
    await page.click('#outputPrepare');
    await page.waitForFunction(() => document.getElementById('outputResult').textContent !== '');
    assert.equal(await page.textContent('#outputResult'), 'Bluetooth/USB-MIDI is op dit apparaat niet beschikbaar');
    assert.equal(await page.isVisible('#outputConfirmation'), false);
    assert.deepEqual((await show(divadi, 'output/status')).jobs, []);
  });

  // Holds the next `output/native_status` call (the page sends every call to
  // show_api with its path in the body) and answers it with `reply` on
  // release; counts every such call.
  async function holdStatus(page, reply) {
    const held = { count: 0 };
    let arrived;
    held.arrived = new Promise((resolve) => (arrived = resolve));
    let release;
    held.release = () => release();
    await page.route('**/invoke/show_api', async (route) => {
      if (JSON.parse(route.request().postData() || '{}').path !== 'output/native_status') return route.continue();
      held.count += 1;
      if (held.count > 1) return route.continue();
      const released = new Promise((resolve) => (release = resolve));
      arrived();
      await released;
      return route.fulfill({ contentType: 'application/json', body: JSON.stringify({ ok: reply }) });
    });
    return held;
  }

  async function openAndroidRoute(t) {
    await show(divadi, 'output/routes', {
      routes: [{
        key: `midi:destination:${ids.gp50Route}`, name: 'GP-50', transport: 'android_midi', host: null, port: 0, service: null, broadcast: false,
        android: { ble_address: null, ble_name: 'GP-50 BLE', port: 0, usb_id: null, usb_name: 'GP-50' },
      }],
    });
    const page = await openPausedPage(t);
    await page.click('#settings');
    await page.click('#outputPanel > summary');
    await page.selectOption('#outputSource', `midi:destination:${ids.gp50Route}`);
    return page;
  }

  const searching = { available: true, scanning: true, devices: [{ id: 'AA:BB', name: 'GP-50 BLE', kind: 'ble' }], connections: [], error: null };

  // The poll's answer was asked for before the scan's message: it still
  // brings the found device, but leaves the newer line standing.
  test('a status answer in flight does not hide a newer message', async (t) => {
    const page = await openAndroidRoute(t);
    const held = await holdStatus(page, searching);
    await page.clock.runFor(1500);
    await held.arrived;
    await page.click('#androidScan');
    assert.equal(await page.textContent('#androidStatus'), 'Open deze instellingen in de Android-app.');
    held.release();
    await page.waitForFunction(() => document.getElementById('androidBleChoice').value === 'AA:BB');
    assert.equal(await page.textContent('#androidStatus'), 'Open deze instellingen in de Android-app.');
    assert.equal(held.count, 1);
  });

  // A granted scan while the poll waits asks again once the poll is answered.
  test('a granted scan refreshes after the status answer in flight', async (t) => {
    const page = await openAndroidRoute(t);
    const held = await holdStatus(page, searching);
    await page.clock.runFor(1500);
    await held.arrived;
    await page.evaluate(() => {
      window.DivadiSetlistAndroid = {
        requestMidiScan: (id) => window.dispatchEvent(new CustomEvent('show-midi-access', { detail: { id, granted: true } })),
      };
    });
    await page.click('#androidScan');
    held.release();
    await page.waitForFunction(() => document.getElementById('androidStatus').textContent === 'Bluetooth/USB-MIDI wordt uitgevoerd door de Android-app op dit toestel.');
    assert.equal(held.count, 2);
  });
});
