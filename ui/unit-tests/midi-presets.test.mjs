// The rules of the preset draft: what loading keeps, when a save is
// allowed, when a blocked preset counts as repaired, and the texts of the
// previews and trigger settings.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { canSave, draftOf, emptyDraft, eventLines, linkedLabel, presetBody, presetNotice, stepLines, triggerSettings } from '../src/midi/preset-rules.js';

const step = { device: 'd1', delay_ms: 0, message: { kind: 'program', channel: 1, program: 0, bank_msb: null, bank_lsb: null } };
const otherStep = { ...step, delay_ms: 10 };

function blocked(reason, extra) {
  return { id: 'p1', name: 'Intro', steps: [step], trigger: { active: true }, source_fields: { own: 'x' }, blocked_reason: reason, extra: 1, ...extra };
}

test('a loaded preset is a copy with its trigger filled in and its off-preset read', () => {
  const preset = blocked(null, { trigger: { pinned: 1 }, source_fields: { 'divadi.paired_preset': 'p2' } });
  const draft = draftOf(preset, ['h1']);
  assert.deepEqual(draft.trigger, { active: true, pinned: true, pinned_breaks: false, pinned_pauses: false, attached: [], osc: [] });
  assert.equal(draft.paired, 'p2');
  assert.deepEqual(draft.heads, ['h1']);
  draft.steps[0].delay_ms = 99;
  assert.equal(preset.steps[0].delay_ms, 0);
  assert.deepEqual(draftOf(null, ['h1']), emptyDraft());
});

test('a blocked preset is repaired only by other steps or the ticked repair', () => {
  // [steps of the draft, repair ticked, blocked reason after the save]
  const cases = [
    [[step], false, 'Gepaard preset ontbreekt: uit'],
    [[step], true, null],
    [[step, otherStep], false, null],
    [[], false, 'Gepaard preset ontbreekt: uit'],
  ];
  for (const [steps, ticked, reason] of cases) {
    const draft = { ...draftOf(blocked('Gepaard preset ontbreekt: uit'), []), steps };
    assert.equal(presetBody(draft, ticked, 'new').blocked_reason, reason, JSON.stringify([steps.length, ticked]));
  }
  const unblocked = draftOf(blocked(undefined), []);
  assert.equal(presetBody(unblocked, true, 'new').blocked_reason, null);
});

test('a save keeps the preset own keys and writes the off-preset field', () => {
  const draft = { ...draftOf(blocked(null), ['h']), paired: 'p9' };
  const body = presetBody(draft, false, 'new');
  assert.equal(body.id, 'p1');
  assert.equal(body.extra, 1);
  assert.deepEqual(body.source_fields, { own: 'x', 'divadi.paired_preset': 'p9' });
  const unpaired = presetBody({ ...draftOf(blocked(null, { source_fields: { 'divadi.paired_preset': 'p9' } }), []), paired: '' }, false, 'new');
  assert.deepEqual(unpaired.source_fields, {});
  assert.equal(presetBody({ ...emptyDraft(), name: 'Nieuw', steps: [step] }, false, 'new').id, 'new');
});

test('a new preset needs a name and something to send; a stored one only its name', () => {
  const fresh = emptyDraft();
  const cases = [
    [{ ...fresh, name: 'A' }, false],
    [{ ...fresh, name: '', steps: [step] }, false],
    [{ ...fresh, name: 'A', steps: [step] }, true],
    [{ ...fresh, name: 'A', trigger: { ...fresh.trigger, attached: ['p2'] } }, true],
    [{ ...fresh, name: 'A', trigger: { ...fresh.trigger, osc: [{}] } }, true],
    [{ ...draftOf(blocked(null), []), steps: [] }, true],
  ];
  for (const [draft, allowed] of cases) assert.equal(canSave(draft), allowed, JSON.stringify(draft));
});

test('the notice names a block, else an inactive preset; only a missing pair is repairable', () => {
  assert.deepEqual(presetNotice(emptyDraft()), { text: '', repairable: false });
  assert.deepEqual(presetNotice(draftOf(blocked('Gepaard preset ontbreekt: uit'), [])), {
    text: 'Deze preset is geblokkeerd: Gepaard preset ontbreekt: uit. Voeg bewust geldige stappen toe om het te herstellen.',
    repairable: true,
  });
  assert.equal(presetNotice(draftOf(blocked('Lus van presets'), [])).repairable, false);
  const inactive = draftOf(blocked(null, { trigger: { active: false } }), []);
  assert.equal(presetNotice(inactive).text, 'Deze preset staat uit. Zet de preset aan bij Gedrag, koppelingen en OSC.');
});

test('linked presets read with their state, a vanished one by its id', () => {
  const presets = [{ id: 'p1', name: 'Intro', trigger: { active: false } }, { id: 'p2', name: 'Vers' }];
  assert.equal(linkedLabel(presets, 'p1'), 'Intro · uit');
  assert.equal(linkedLabel(presets, 'p2'), 'Vers');
  assert.equal(linkedLabel(presets, 'p3'), 'Ontbrekende preset: p3');
});

test('preview lines: steps by device name, events by route', () => {
  const devices = [{ id: 'd1', name: 'Synth' }];
  const steps = [
    { at_ms: 0, preset_name: 'Intro', device: 'd1', bytes: [0xc1, 0] },
    { at_ms: 15, preset_name: 'Intro', device: 'Poort', bytes: [0xb0, 7, 100] },
  ];
  assert.equal(stepLines(steps, devices), '1. 0 ms · Intro · Synth\n   C1 00\n2. 15 ms · Intro · Poort\n   B0 07 64');
  assert.equal(stepLines([], devices), 'Dit nummer heeft geen presetstappen.');
  const events = [
    { at_ms: 0, route: { kind: 'destination', destination: { name: 'Rack' } }, bytes: [0xc1, 0] },
    { at_ms: 5, route: { kind: 'all_ports' }, osc: { address: '/scene' } },
    { at_ms: 9, route: { kind: 'port', port: 'USB' }, bytes: [0xf8] },
    { at_ms: 9, bytes: [0xfa] },
  ];
  assert.equal(eventLines(events), '0 ms · Rack (uitvoerroute apart instellen) · C1 00\n5 ms · Alle poorten · /scene\n9 ms · USB · F8\n9 ms · Alle poorten · FA');
  assert.equal(eventLines(undefined), 'Geen triggerberichten.');
});

test('trigger settings keep unknown keys and refuse wrong waits and orders', () => {
  const typed = { allPresets: true, serialQueue: false, wrap: true, between: ' 250 ', after: '0', order: '1, 4,6,2 ,3,5' };
  assert.deepEqual(triggerSettings({ future: 'x', wrap: false }, typed), {
    future: 'x', wrap: true, all_presets: true, serial_queue: false, between_presets_ms: 250, after_component_ms: 0, component_order: [1, 4, 6, 2, 3, 5],
  });
  const wait = 'Controleer de wachttijden: hele milliseconden van 0 tot en met 10000';
  const order = 'Controleer de volgorde: componentnummers 1 tot en met 6, gescheiden door komma’s';
  for (const [change, refusal] of [[{ between: '10001' }, wait], [{ after: '' }, wait], [{ after: '1.5' }, wait], [{ order: '1,7' }, order], [{ order: '' }, order], [{ order: '1,,2' }, order]]) {
    assert.throws(() => triggerSettings({}, { ...typed, ...change }), { message: refusal }, JSON.stringify(change));
  }
});
