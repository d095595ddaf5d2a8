// The rules of devices and OSC messages: which devices are off, what a
// destination choice saves, and the OSC value and address limits.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { destinationChoices, destinationOf, deviceChannel, isOff, oscMessage, oscText, oscValue } from '../src/midi/device-rules.js';

test('a device is off by its switch, else by its source field', () => {
  const cases = [
    [{ enabled: false }, true],
    [{ enabled: true, source_fields: { active: '0' } }, false],
    [{ source_fields: { active: '0' } }, true],
    [{ source_fields: { active: '1' } }, false],
    [{}, false],
  ];
  for (const [device, off] of cases) assert.equal(isOff(device), off, JSON.stringify(device));
});

const rack = { id: 'r1', name: 'Rack', transport: 'rtp_midi' };
const devices = [{ id: 'a', destination: rack }, { id: 'b', destination: { ...rack } }, { id: 'c', destination: null }];

test('destinations in use are offered once, between none and the new kinds', () => {
  assert.deepEqual(destinationChoices(devices), [
    ['', 'Oorspronkelijke bronpoort / alle poorten'],
    ['id:r1', 'Rack'],
    ['new:rtp_midi', 'Nieuwe RTP-MIDI-bestemming'],
    ['new:android_midi', 'Bluetooth/USB op dit toestel'],
  ]);
});

test('a destination choice saves none, a new one with its name, or one still in use', () => {
  assert.equal(destinationOf('', '', devices, 'n'), null);
  assert.deepEqual(destinationOf('new:android_midi', ' Bas via Android ', devices, 'n'), { id: 'n', name: 'Bas via Android', transport: 'android_midi' });
  assert.throws(() => destinationOf('new:rtp_midi', '  ', devices, 'n'), { message: 'Geef de nieuwe bestemming een naam' });
  assert.equal(destinationOf('id:r1', '', devices, 'n'), rack);
  assert.throws(() => destinationOf('id:gone', '', devices, 'n'), { message: 'Bestemming is veranderd. Open het apparaat opnieuw.' });
});

test('a device channel is a whole number from 1 to 16', () => {
  for (const [text, channel] of [['1', 1], [' 16 ', 16], ['0', null], ['17', null], ['', null], ['2.0', null]]) {
    if (channel === null) assert.throws(() => deviceChannel(text), { message: 'Kies een kanaal van 1 tot en met 16' }, text);
    else assert.equal(deviceChannel(text), channel, text);
  }
});

test('OSC values: 32-bit integers, finite 32-bit floats, texts of 1024 characters', () => {
  const invalid = 'Ongeldige OSC-waarde';
  const cases = [
    ['', 'ignored', null],
    ['integer', '2147483647', { type: 'integer', value: 2147483647 }],
    ['integer', '-2147483648', { type: 'integer', value: -2147483648 }],
    ['integer', '2147483648', invalid],
    ['integer', '1.5', invalid],
    ['float', ' 0.25 ', { type: 'float', value: 0.25 }],
    ['float', '1e39', 'Decimale waarde is te groot'],
    ['float', 'Infinity', invalid],
    ['float', '', invalid],
    ['string', ' a ', { type: 'string', value: ' a ' }],
    ['string', '😀'.repeat(1024), { type: 'string', value: '😀'.repeat(1024) }],
    ['string', 'x'.repeat(1025), invalid],
  ];
  for (const [type, text, expected] of cases) {
    const label = `${type} ${text.slice(0, 12)}`;
    if (typeof expected === 'string') assert.throws(() => oscValue(type, text), { message: expected }, label);
    else assert.deepEqual(oscValue(type, text), expected, label);
  }
});

test('an OSC message needs a destination and an address from a slash without blanks', () => {
  const wrong = 'Vul een bestemming en een OSC-adres beginnend met / in';
  const typed = { device: ' Mixer ', address: ' /scene ', type: 'integer', value: '2' };
  assert.deepEqual(oscMessage(typed, 0), { device: 'Mixer', address: '/scene', value: { type: 'integer', value: 2 } });
  for (const change of [{ device: ' ' }, { address: 'scene' }, { address: '/a b' }, { address: '/' + 'a'.repeat(256) }, { device: 'm'.repeat(161) }]) {
    assert.throws(() => oscMessage({ ...typed, ...change }, 0), { message: wrong }, JSON.stringify(change).slice(0, 40));
  }
  assert.throws(() => oscMessage(typed, 128), { message: 'Gebruik maximaal 128 OSC-berichten' });
  assert.equal(oscText({ device: 'Mixer', address: '/scene', value: { type: 'integer', value: 0 } }), 'Mixer · /scene · 0');
  assert.equal(oscText({ device: 'Mixer', address: '/go', value: null }), 'Mixer · /go');
});
