// The output screen in Chromium against the real headless program: a route
// saved through the page, output switched on, and the current song's cue
// sent to a UDP listener of the test on loopback only after the user
// confirmed it.

import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, saveScreenshot } from './support/browser.mjs';
import { startDivadi } from './support/divadi.mjs';
import { listenUdp, readOsc } from './support/udp_listener.mjs';

const songId = '11111111-1111-4111-8111-111111111111';
const presetId = '22222222-2222-4222-8222-222222222222';

function show(divadi, path, body = {}) {
  return divadi.invoke('show_api', { path, body });
}

const scene = {
  id: presetId,
  name: 'Scene',
  steps: [],
  trigger: {
    active: true, pinned: false, pinned_breaks: false, pinned_pauses: false, attached: [],
    osc: [{ device: 'Mixer', address: '/scene/go', value: { type: 'integer', value: 3 } }],
  },
  source_fields: {},
  blocked_reason: null,
};

async function openOutput(t, browser, divadi) {
  const page = await browser.newPage(t);
  await page.goto(divadi.pageUrl);
  await page.waitForFunction(() => !document.getElementById('settings').disabled);
  await page.click('#settings');
  await page.click('#outputPanel > summary');
  return page;
}

async function resultAfter(page, run) {
  await page.locator('#outputResult').evaluate((line) => {
    line.textContent = '';
  });
  await run();
  await page.waitForFunction(() => document.getElementById('outputResult').textContent !== '');
  return page.locator('#outputResult').textContent();
}

async function portAfter(page, source) {
  await page.selectOption('#outputSource', source);
  return page.inputValue('#outputPort');
}

// The saved list is put in place beside the page, which shows it from its
// first status.
function saveRoutes(divadi, routes) {
  return show(divadi, 'output/routes', { routes });
}

// BEWERKEN only once the sources are filled in: a later fill would choose
// the source again under the loaded route.
async function editRoute(page, line) {
  await page.waitForSelector('#outputSource option[value="osc:Mixer"]', { state: 'attached' });
  await page.locator('#outputRoutes li', { hasText: line }).getByRole('button', { name: 'BEWERKEN' }).click();
}

const mixerRoute = { key: 'osc:Mixer', name: 'Mixer', transport: 'osc', host: '127.0.0.1', port: 8000, service: null, broadcast: false };

function historyLines(page) {
  return page.evaluate(() => [...document.querySelectorAll('#outputHistory li')].map((row) => row.textContent));
}

describe('output screen', () => {
  let divadi;
  let browser;
  let gear;

  before(async () => {
    gear = await listenUdp();
    divadi = await startDivadi();
    await show(divadi, 'preset/save', { preset: scene, heads: [] });
    await show(divadi, 'song/edit', { song: { id: songId, title: 'Alpha', presets: [presetId] }, heads: [] });
    await show(divadi, 'song/select', { id: songId, index: 0 });
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await divadi?.stop();
    await gear?.close();
  });

  // The port shows the default of the chosen source until the user types one.
  test('the port follows the source until one is typed', async (t) => {
    const page = await openOutput(t, browser, divadi);
    assert.equal(await portAfter(page, 'osc:Mixer'), '9000');
    assert.equal(await portAfter(page, 'midi:all:default'), '5004');
    await page.fill('#outputPort', '7000');
    assert.equal(await portAfter(page, 'osc:Mixer'), '7000');
    assert.equal(await portAfter(page, 'midi:all:default'), '7000');
  });

  // The port of a saved route is one the user chose, though nothing was
  // typed since the page opened.
  test('a saved route keeps its port when its source changes', async (t) => {
    await saveRoutes(divadi, [mixerRoute]);
    t.after(() => saveRoutes(divadi, []));
    const page = await openOutput(t, browser, divadi);
    await editRoute(page, 'Mixer · 127.0.0.1:8000');
    assert.equal(await page.inputValue('#outputPort'), '8000');
    assert.equal(await portAfter(page, 'midi:all:default'), '8000');
  });

  // NIEUWE ROUTE forgets what was typed for the route edited before it.
  test('a new route after an edited one shows the default of its source', async (t) => {
    await saveRoutes(divadi, [mixerRoute]);
    t.after(() => saveRoutes(divadi, []));
    const page = await openOutput(t, browser, divadi);
    await editRoute(page, 'Mixer · 127.0.0.1:8000');
    await page.fill('#outputPort', '7000');
    await page.click('#outputNewRoute');
    assert.equal(await page.inputValue('#outputPort'), '9000');
    assert.equal(await portAfter(page, 'midi:all:default'), '5004');
    assert.equal(await portAfter(page, 'osc:Mixer'), '9000');
  });

  // A route is refused with its reason and leaves the saved list as it was.
  test('a route with a wrong name or port is refused', async (t) => {
    const page = await openOutput(t, browser, divadi);
    await page.selectOption('#outputSource', 'osc:Mixer');
    await page.fill('#outputHost', '127.0.0.1');
    for (const [name, port] of [['', '9000'], ['Mixer', '0'], ['Mixer', '70000'], ['Mixer', '90a']]) {
      await page.fill('#outputRouteName', name);
      await page.fill('#outputPort', port);
      assert.equal(await resultAfter(page, () => page.click('#outputSaveRoute')), 'Controleer naam, bestemming en poort', `${name}:${port}`);
    }
    assert.deepEqual((await show(divadi, 'output/status')).routes, []);
    assert.equal(await page.isDisabled('#outputArm'), true);
  });

  // Nothing reaches the gear until the confirmation; a double press on it
  // sends once; a cancelled cue sends nothing.
  test('output switched on and a confirmed cue reaches the gear once', async (t) => {
    const page = await openOutput(t, browser, divadi);
    await page.selectOption('#outputSource', 'osc:Mixer');
    await page.fill('#outputRouteName', 'Mixer');
    await page.fill('#outputHost', '127.0.0.1');
    await page.fill('#outputPort', String(gear.port));
    assert.equal(await resultAfter(page, () => page.click('#outputSaveRoute')), 'Route opgeslagen. Zet uitvoer opnieuw aan als je wilt versturen.');
    await page.waitForFunction((port) => document.getElementById('outputRoutes').textContent.includes(`Mixer · 127.0.0.1:${port}`), gear.port);

    await page.click('#outputArm');
    await page.waitForFunction(() => document.getElementById('outputState').textContent.startsWith('Uitvoer AAN op dit apparaat.'));
    assert.equal(await page.textContent('#outputFooter'), 'LOKALE BIBLIOTHEEK · MIDI-UITVOER AAN');
    await page.click('#close');
    assert.equal(await page.textContent('#sendCues'), 'MIDI VERSTUREN');

    await page.click('#sendCues');
    await page.waitForSelector('#outputConfirmation:not(.hidden)');
    assert.equal(await page.textContent('#outputConfirmationText'), 'Alpha · Scene: 1 berichten naar Mixer. Nu versturen?');
    await sleep(300);
    assert.equal(gear.datagrams.length, 0, 'nothing before the confirmation');
    await saveScreenshot(page, 'output-confirmation');

    await page.evaluate(() => {
      document.getElementById('outputConfirm').click();
      document.getElementById('outputConfirm').click();
    });
    await page.waitForFunction(() => document.getElementById('outputHistory').textContent.includes('Aan bestemming verstuurd'));
    await sleep(300);
    assert.equal(gear.datagrams.length, 1);
    assert.deepEqual(readOsc(gear.datagrams[0]), { address: '/scene/go', args: [3] });
    assert.deepEqual(await historyLines(page), ['Alpha · Aan bestemming verstuurd · 1/1']);

    await page.click('#sendCues');
    await page.waitForSelector('#outputConfirmation:not(.hidden)');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.getElementById('outputHistory').textContent.includes('Gestopt'));
    assert.equal(gear.datagrams.length, 1, 'a cancelled cue sends nothing');

    await page.click('#settings');
    await page.evaluate(() => {
      document.getElementById('outputPanel').open = true;
    });
    await saveScreenshot(page, 'output-screen');
    assert.equal(await resultAfter(page, () => page.click('#outputStop')), 'Uitvoer gestopt. Er wordt niets opnieuw afgespeeld.');
    assert.equal((await show(divadi, 'output/status')).armed, false);
    assert.equal(await page.textContent('#sendCues'), 'MIDI INSTELLEN');
  });
});
