// The samples screen in Chromium against the real headless program: each
// song's sample choice in the song editor as the library stores it, and the
// panel of the sample route.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, saveScreenshot } from './support/browser.mjs';
import { startDivadi } from './support/divadi.mjs';

const field = 'divadi.sample.v1';
const ids = {
  linked: '11111111-1111-4111-8111-111111111111',
  broken: '22222222-2222-4222-8222-222222222222',
};

function show(divadi, path, body = {}) {
  return divadi.invoke('show_api', { path, body });
}

async function songOf(divadi, id) {
  return (await show(divadi, 'state')).songs.find((song) => song.id === id);
}

async function openEditor(t, browser, divadi, id) {
  const page = await browser.newPage(t);
  await page.goto(divadi.pageUrl);
  await page.waitForFunction(() => !document.getElementById('settings').disabled);
  await page.click('#settings');
  await page.click('[data-tab="library"]');
  await page.waitForFunction(() => !document.getElementById('songSave').disabled);
  await page.selectOption('#songPicker', id);
  await page.click('#songEdit');
  return page;
}

describe('samples', () => {
  let divadi;
  let browser;

  before(async () => {
    divadi = await startDivadi();
    await show(divadi, 'song/edit', { song: { id: ids.linked, title: 'Intro', source_id: 'PHS003' }, heads: [] });
    await show(divadi, 'song/edit', { song: { id: ids.broken, title: 'Kapot', source_fields: { [field]: '{niet' } }, heads: [] });
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await divadi?.stop();
  });

  // The choice reads the song's own entry or its linked sample, and saving
  // writes the entry, an empty file for none, or removes it for the linked one.
  test('a song sample is chosen, cleared and given back to its link', async (t) => {
    const page = await openEditor(t, browser, divadi, ids.linked);
    await page.waitForFunction(() => document.getElementById('songTitle').value === 'Intro');
    assert.equal(await page.inputValue('#songSample'), 'auto');
    assert.equal(await page.textContent('#songSampleFile'), 'Samplebestand: DIVADI-Samples/ZVS_PH0003.wav');
    assert.equal(await page.locator('#songSample option').count(), 12);

    const cases = [
      ['ZVS_PH0007.wav', JSON.stringify({ file: 'ZVS_PH0007.wav', folder: 'DIVADI-Samples' }), 'Samplebestand: DIVADI-Samples/ZVS_PH0007.wav'],
      ['', JSON.stringify({ file: '' }), ''],
      ['auto', undefined, 'Samplebestand: DIVADI-Samples/ZVS_PH0003.wav'],
    ];
    for (const [choice, stored, line] of cases) {
      await page.selectOption('#songSample', choice);
      assert.equal(await page.textContent('#songSampleFile'), line);
      await page.click('#songSave');
      await page.waitForFunction(() => document.getElementById('libraryResult').textContent !== '');
      await page.locator('#libraryResult').evaluate((result) => {
        result.textContent = '';
      });
      const song = await songOf(divadi, ids.linked);
      assert.equal(song.source_fields[field], stored, choice);
    }
  });

  // An unreadable entry means no sample, not the linked one.
  test('an unreadable sample entry reads as no sample', async (t) => {
    const page = await openEditor(t, browser, divadi, ids.broken);
    await page.waitForFunction(() => document.getElementById('songTitle').value === 'Kapot');
    assert.equal(await page.inputValue('#songSample'), '');
    assert.equal(await page.textContent('#songSampleFile'), '');
  });

  // The external sampler is the default route; the SAMPLE button stays
  // away for it.
  test('the sample panel shows the route and a refused change', async (t) => {
    const page = await browser.newPage(t);
    await page.goto(divadi.pageUrl);
    await page.waitForFunction(() => !document.getElementById('settings').disabled);
    await page.click('#settings');
    await page.click('#samplesPanel > summary');
    assert.equal(await page.inputValue('#sampleRoute'), 'midi');
    assert.deepEqual(await page.evaluate(() => [...document.getElementById('sampleRoute').options].map((o) => o.value)), ['midi', 'usb']);
    assert.equal(await page.textContent('#sampleRouteText'), 'De bestaande MIDI-samplepresets sturen jullie externe sampler.');
    assert.equal(await page.isHidden('#sampleDownloadRow'), true);
    assert.equal(await page.getAttribute('#sampleButton', 'class'), 'small-button sample-button hidden');
    await saveScreenshot(page, 'samples');

    // Without the recorder app the USB route is refused: its reason is
    // shown and the route stays where it was. The panel's line shows the
    // reason only until the next status read replaces it, so both lines are
    // read in the same moment.
    await page.selectOption('#sampleRoute', 'usb');
    const shown = await page.waitForFunction(() => {
      const status = document.getElementById('sampleStatus').textContent;
      return status.startsWith('DIVADI Recorder: ') && { notice: document.getElementById('notice').textContent, status };
    });
    const { notice, status } = await shown.jsonValue();
    assert.equal(notice, status);
    assert.equal(await page.inputValue('#sampleRoute'), 'midi');
    assert.equal((await show(divadi, 'output/samples_status')).settings.route, 'midi');
  });
});
