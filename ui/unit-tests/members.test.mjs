// The band's members: names as typed, and a device name that names one.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { defaultGuitarMode, defaultInfoMode, defaultInstrument, memberInDeviceName, normalizeMember } from '../src/presentation/members.js';

test('a member name is found without case and spaces', () => {
  const cases = [[' joris ', 'Joris'], ['ANNA', 'Anna'], ['Jor', ''], ['', ''], [null, ''], [42, '']];
  for (const [given, name] of cases) assert.equal(normalizeMember(given), name, String(given));
});

test('defaults per member', () => {
  assert.deepEqual([defaultInfoMode('bram'), defaultGuitarMode('bram'), defaultInstrument('bram')], ['guitar', 'switch', 'guitar']);
  assert.deepEqual([defaultInfoMode('Joris'), defaultGuitarMode('Joris')], ['guitar', 'drop']);
  assert.deepEqual([defaultInfoMode('Anna'), defaultInstrument('Anna')], ['bass', 'bass']);
  assert.deepEqual([defaultInfoMode('gast'), defaultGuitarMode('gast'), defaultInstrument('gast')], ['none', 'switch', 'bass']);
});

test('a device name names a member only when it names exactly one', () => {
  const cases = [
    ['Tablet van Joris', 'Joris'],
    ['sanne_ipad', 'Sanne'],
    ['Anna en Bram', ''],
    ['Anna van Anna', 'Anna'],
    // A hyphen joins the words: no member is read out of it.
    ['joris-tablet', ''],
    ['Annabel', ''],
    [undefined, ''],
  ];
  for (const [name, member] of cases) assert.equal(memberInDeviceName(name), member, String(name));
});
