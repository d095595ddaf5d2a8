// The preset menu: labels, the steps' ends, paired presets and the hint.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { hint, label, navigable, offPreset, pairLine, stepsClosed, usable } from '../src/presets/menu-rules.js';

const preset = (id, trigger = {}, more = {}) => ({ id, name: id.toUpperCase(), trigger: { active: true, ...trigger }, ...more });

test('a label carries every flag that applies', () => {
  assert.equal(label(preset('a')), 'A');
  assert.equal(label(preset('a', { pinned_pauses: true, active: false }, { blocked_reason: 'x' })), 'A · vastgepind · uit · geblokkeerd');
});

test('steps skip pinned presets and those switched off; a blocked one is walked but not sent', () => {
  const list = [preset('a'), preset('b', { pinned: true }), preset('c', { active: false }), preset('d', {}, { blocked_reason: 'x' })];
  assert.deepEqual(navigable(list).map((entry) => entry.id), ['a', 'd']);
  assert.deepEqual(list.map(usable), [true, true, false, false]);
  assert.equal(usable(null), false);
});

test('without wrap the steps stop at both ends; with wrap they stay open', () => {
  const at = (index) => ({ navigation: { index } });
  const cases = [
    [{}, 3, false, { previous: true, next: false }],
    [at(0), 3, false, { previous: true, next: false }],
    [at(1), 3, false, { previous: false, next: false }],
    [at(2), 3, false, { previous: false, next: true }],
    [at(5), 3, false, { previous: false, next: true }],
    [at(2), 3, true, { previous: false, next: false }],
    [{}, 3, true, { previous: false, next: false }],
    [at(0), 0, true, { previous: true, next: true }],
  ];
  for (const [status, count, wrap, closed] of cases) assert.deepEqual(stepsClosed(status, count, wrap), closed, JSON.stringify([status, count, wrap]));
});

test('the off side comes from the pair field; a missing one cannot be sent', () => {
  const off = preset('off');
  const on = preset('on', {}, { source_fields: { 'divadi.paired_preset': 'off' } });
  assert.equal(offPreset([on, off], on), off);
  assert.equal(offPreset([on, off], off), null);
  assert.equal(offPreset([on, off], null), null);
  const lost = offPreset([on], on);
  assert.deepEqual(lost, { id: 'off', name: 'off', trigger: { active: false } });
  assert.equal(usable(lost), false);
});

test('the hint and the pair line', () => {
  const steps = [preset('a'), preset('b')];
  assert.match(hint({ armed: false, navigation: { index: 0 } }, steps), /^Uitvoer staat UIT/);
  assert.match(hint({ armed: true }, steps), /^Nog geen presetpositie/);
  assert.equal(hint({ armed: true, navigation: { index: 1 } }, steps), 'Presetpositie: B.');
  assert.equal(hint({ armed: true, navigation: { index: 4 } }, steps), 'Presetpositie: onbekend.');
  assert.deepEqual([pairLine(null, true), pairLine({}, true), pairLine({}, false), pairLine({}, undefined)], ['', 'Laatst lokaal verstuurd: AAN.', 'Laatst lokaal verstuurd: UIT.', 'Laatst verstuurd: onbekend.']);
});
