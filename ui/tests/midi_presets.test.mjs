// The MIDI devices and presets screen in Chromium against the real headless
// program: devices and presets made through the page are in the program's
// library, and the previews describe what the program would send.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, saveScreenshot } from './support/browser.mjs';
import { startDivadi } from './support/divadi.mjs';

const songId = '11111111-1111-4111-8111-111111111111';

function show(divadi, path, body = {}) {
  return divadi.invoke('show_api', { path, body });
}

async function openMidi(t, browser, divadi) {
  const page = await browser.newPage(t);
  page.on('dialog', (dialog) => dialog.accept());
  await page.goto(divadi.pageUrl);
  await page.waitForFunction(() => !document.getElementById('settings').disabled);
  await page.click('#settings');
  await page.click('#midiPanel > summary');
  await page.waitForFunction(() => !document.getElementById('savePreset').disabled);
  return page;
}

// Clears `line`, runs `run` and answers the text the line gets.
async function lineAfter(page, line, run) {
  await page.locator(`#${line}`).evaluate((element) => {
    element.textContent = '';
  });
  await run();
  await page.waitForFunction((id) => document.getElementById(id).textContent !== '', line);
  return page.locator(`#${line}`).textContent();
}

async function typeStep(page, fields) {
  await page.evaluate(() => {
    for (const id of ['stepProgram', 'stepBankMsb', 'stepBankLsb', 'stepController', 'stepValue', 'stepBytes', 'stepDelay']) {
      document.getElementById(id).value = '';
    }
  });
  await page.selectOption('#stepKind', fields.kind);
  for (const [id, value] of Object.entries(fields)) if (id !== 'kind') await page.fill(`#${id}`, value);
}

describe('MIDI presets and devices', () => {
  let divadi;
  let browser;

  before(async () => {
    divadi = await startDivadi();
    await show(divadi, 'song/edit', { song: { id: songId, title: 'Alpha' }, heads: [] });
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await divadi?.stop();
  });

  // A device counting from one stores program 1 as 0 and refuses 0; the
  // saved preset, linked to a song, previews as the program change bytes.
  test('a preset with a program change is saved and previewed', async (t) => {
    const page = await openMidi(t, browser, divadi);
    await page.fill('#deviceName', 'Synth');
    await page.fill('#deviceChannel', '2');
    await page.selectOption('#deviceNumbering', '1..128');
    await page.selectOption('#deviceDestination', 'new:rtp_midi');
    await page.fill('#deviceDestinationName', 'Rack');
    assert.equal(await lineAfter(page, 'deviceResult', () => page.click('#saveDevice')), 'Apparaat opgeslagen. Er is niets verstuurd.');
    const [device] = (await show(divadi, 'state')).devices;
    assert.deepEqual([device.name, device.channel, device.numbering, device.destination.name], ['Synth', 2, '1..128', 'Rack']);

    await page.selectOption('#stepDevice', device.id);
    assert.equal(await page.inputValue('#stepChannel'), '2');
    assert.equal(await page.textContent('#stepNumbering'), 'Invoer en weergave 1–128; opgeslagen MIDI blijft 0–127.');
    await page.fill('#presetName', 'Intro');
    await typeStep(page, { kind: 'program', stepProgram: '0' });
    assert.equal(await lineAfter(page, 'midiResult', () => page.click('#addStep')), 'Controleer Programma');
    await typeStep(page, { kind: 'program', stepProgram: '1' });
    await page.click('#addStep');
    assert.equal(await page.textContent('#presetSteps li .ordered-text'), '0 ms · Synth · Programma 1');
    assert.equal(await lineAfter(page, 'midiResult', () => page.click('#savePreset')), 'Preset opgeslagen.');

    const [preset] = (await show(divadi, 'state')).presets;
    assert.equal(preset.name, 'Intro');
    assert.deepEqual(preset.steps, [
      { delay_ms: 0, device: device.id, message: { bank_lsb: null, bank_msb: null, channel: 2, kind: 'program', program: 0 } },
    ]);

    await page.selectOption('#midiSong', songId);
    await page.selectOption('#songPresetChoice', preset.id);
    await page.click('#songPresetAdd');
    await page.waitForFunction(() => document.querySelectorAll('#songPresetList li').length === 1);
    assert.deepEqual((await show(divadi, 'state')).songs[0].presets, [preset.id]);
    assert.equal(await lineAfter(page, 'midiPreview', () => page.click('#previewAll')), '1. 0 ms · Intro · Synth\n   C1 00');
    assert.equal(await lineAfter(page, 'midiPreview', () => page.click('#triggerPreview')), '0 ms · Rack (uitvoerroute apart instellen) · C1 00');
    await saveScreenshot(page, 'midi-presets');
  });

  // A blocked preset keeps its reason when saved unchanged; only the ticked
  // repair box (or new steps) clears it.
  test('a blocked preset stays blocked until it is repaired', async (t) => {
    const id = '33333333-3333-4333-8333-333333333333';
    await show(divadi, 'preset/save', {
      preset: {
        id, name: 'Oud', steps: [{ device: 'Poort', delay_ms: 0, message: { kind: 'raw', bytes: [248] } }],
        trigger: { active: true, pinned: false, pinned_breaks: false, pinned_pauses: false, attached: [], osc: [] },
        source_fields: {}, blocked_reason: 'Gepaard preset ontbreekt: uit',
      },
      heads: [],
    });
    const reason = async () => (await show(divadi, 'state')).presets.find((preset) => preset.id === id).blocked_reason;
    const page = await openMidi(t, browser, divadi);
    await page.selectOption('#presetChoice', id);
    assert.equal(
      await page.textContent('#presetNotice'),
      'Deze preset is geblokkeerd: Gepaard preset ontbreekt: uit. Voeg bewust geldige stappen toe om het te herstellen.',
    );
    assert.equal(await page.isVisible('#presetRepair'), true);
    assert.equal(await lineAfter(page, 'midiResult', () => page.click('#savePreset')), 'Preset opgeslagen.');
    assert.equal(await reason(), 'Gepaard preset ontbreekt: uit');
    await page.check('#presetRepair');
    assert.equal(await lineAfter(page, 'midiResult', () => page.click('#savePreset')), 'Preset opgeslagen.');
    assert.equal(await reason(), null);
    assert.equal(await page.isVisible('#presetNotice'), false);
  });

  // What a step or an OSC message accepts, as the user types it.
  test('steps and OSC messages refuse what the gear cannot take', async (t) => {
    const page = await openMidi(t, browser, divadi);
    await page.click('#newPreset');
    await page.selectOption('#stepDevice', '__other');
    await page.fill('#stepPort', 'Bronpoort A');
    await page.fill('#stepChannel', '1');
    const cases = [
      [{ kind: 'raw', stepBytes: 'F0 7D 01 F7 // SysEx' }, null, '0 ms · Bronpoort A · F0 7D 01 F7'],
      [{ kind: 'raw', stepBytes: 'F07D01F7' }, 'Gebruik bytes zoals F0 7D 01 F7'],
      [{ kind: 'program', stepBankMsb: '3' }, null, '0 ms · Bronpoort A · Bank 3 / –'],
      [{ kind: 'program' }, 'Vul een programma of bank in'],
      [{ kind: 'control', stepController: '7', stepValue: '128' }, 'Controleer Waarde'],
    ];
    for (const [fields, refusal, line] of cases) {
      await typeStep(page, fields);
      const before = await page.locator('#presetSteps li').count();
      await page.locator('#midiResult').evaluate((line) => {
        line.textContent = '';
      });
      await page.click('#addStep');
      if (refusal) assert.equal(await page.textContent('#midiResult'), refusal, JSON.stringify(fields));
      else assert.equal(await page.locator('#presetSteps li .ordered-text').nth(before).textContent(), line);
    }
    assert.deepEqual(
      await page.evaluate(() => [...document.querySelectorAll('#presetSteps li .ordered-text')].map((row) => row.textContent)),
      ['0 ms · Bronpoort A · F0 7D 01 F7', '0 ms · Bronpoort A · Bank 3 / –'],
    );

    await page.click('#presetBehaviour > summary');
    await page.fill('#oscDevice', 'Mixer');
    const osc = [
      ['scene', '', '', 'Vul een bestemming en een OSC-adres beginnend met / in'],
      ['/scene', 'integer', '2147483648', 'Ongeldige OSC-waarde'],
      ['/scene', 'float', '1e39', 'Decimale waarde is te groot'],
      ['/scene', 'integer', '2147483647', 'Bericht toegevoegd aan het concept; sla de preset op.'],
    ];
    for (const [address, type, value, answer] of osc) {
      await page.fill('#oscAddress', address);
      await page.selectOption('#oscType', type);
      await page.fill('#oscValue', value);
      await page.click('#addOsc');
      assert.equal(await page.textContent('#oscResult'), answer, `${address} ${type} ${value}`);
    }
    assert.equal(await page.textContent('#presetOsc li .ordered-text'), 'Mixer · /scene · 2147483647');
  });
});
