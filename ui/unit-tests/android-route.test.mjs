// Routes the Android app carries out: which sources are Android ones, the
// gear choices, the refusals of the fields, and the status line.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { accompanyAfter, androidDefaults, androidRoute, deviceNamed, gearChoices, isAndroidSource, nativeStatusLine } from '../src/output/android-route.js';

const devices = [
  { id: 'd1', name: 'GP-50', destination: { id: 'x1', transport: 'android_midi' } },
  { id: 'd2', name: 'Keys', destination: { id: 'x2', transport: 'rtp_midi' } },
];

test('the destination behind a source decides; without one the stored route does', () => {
  const android = { transport: 'android_midi' };
  const cases = [
    ['midi:destination:x1', null, true],
    ['midi:destination:x2', android, false],
    ['midi:destination:gone', android, true],
    ['midi:named:Looper', android, true],
    ['midi:named:Looper', { transport: 'rtp_midi' }, false],
    ['midi:all:default', null, false],
  ];
  for (const [key, route, is] of cases) assert.equal(isAndroidSource(key, devices, route), is, key);
});

test('a GP-50 behind the source is found by its names until the route says otherwise', () => {
  assert.deepEqual(androidDefaults(null, devices, 'midi:destination:x1'), { ble_name: 'GP-50 BLE', usb_name: 'GP-50', port: 0 });
  assert.deepEqual(androidDefaults(null, devices, 'midi:destination:x2'), { port: 0 });
  assert.deepEqual(androidDefaults({ android: { port: 3 } }, devices, 'midi:destination:x1'), { port: 3 });
});

const input = (more) => ({ port: '0', bleName: '', bleAddress: '', usb: '', ...more });

test('the fields need a name, an input from 0 to 31 and some gear to reach', () => {
  const cases = [
    ['', input({ bleName: 'GP' }), 'Geef de route een naam'],
    ['GP', input({ bleName: 'GP', port: '32' }), 'Kies een MIDI-ingang van 0 tot en met 31'],
    ['GP', input({ bleName: 'GP', port: '' }), 'Kies een MIDI-ingang van 0 tot en met 31'],
    ['GP', input({ bleName: 'GP', port: '1.5' }), 'Kies een MIDI-ingang van 0 tot en met 31'],
    ['GP', input({ bleName: '   ' }), 'Kies Bluetooth-MIDI of een USB-terugval'],
  ];
  for (const [name, fields, message] of cases) assert.throws(() => androidRoute('k', name, fields), { message }, JSON.stringify(fields));
});

test('a USB fall-back by name gives usb_name, any other choice usb_id', () => {
  assert.deepEqual(androidRoute('k', 'GP', input({ usb: 'name:GP-50', port: ' 31 ' })), {
    key: 'k', name: 'GP', transport: 'android_midi', host: null, port: 0, service: null, broadcast: false,
    android: { ble_name: null, ble_address: null, usb_name: 'GP-50', usb_id: null, port: 31 },
  });
  assert.deepEqual(androidRoute('k', 'GP', input({ usb: 'usb-7', bleAddress: 'AA:BB', bleName: ' GP BLE ' })).android, {
    ble_name: 'GP BLE', ble_address: 'AA:BB', usb_name: null, usb_id: 'usb-7', port: 0,
  });
});

test('stored gear the app does not list stays choosable, marked as stored', () => {
  const found = { available: true, devices: [{ id: 'b1', name: 'BLE 1', kind: 'ble' }, { id: 'u1', name: 'USB 1', kind: 'usb' }] };
  const { ble, usb } = gearChoices(found, { ble_address: 'b9', usb_id: 'u9', usb_name: 'Pads' });
  assert.deepEqual(ble, [['', 'Op naam zoeken'], ['b1', 'BLE 1'], ['b9', 'Bewaard Bluetooth-apparaat']]);
  assert.deepEqual(usb, [['', 'Geen USB-terugval'], ['name:GP-50', 'GP-50 · terugval op naam'], ['u1', 'USB 1'], ['u9', 'Bewaard apparaat · niet gevonden'], ['name:Pads', 'Bewaarde USB-terugval']]);
  const offline = gearChoices({ available: false }, { ble_address: 'b1', usb_id: 'u1', usb_name: 'GP-50' });
  assert.deepEqual(offline.usb.slice(2), [['u1', 'Bewaarde USB-terugval']]);
  assert.deepEqual(gearChoices(found, null).ble.length, 2);
});

test('a typed name chooses a found device only when no other shares it', () => {
  const found = (...names) => ({ devices: names.map((name, index) => ({ id: 'b' + index, name, kind: 'ble' })) });
  assert.equal(deviceNamed(found('GP', 'Keys'), 'GP').id, 'b0');
  assert.equal(deviceNamed(found('GP', 'GP'), 'GP'), null);
  assert.equal(deviceNamed({ devices: [{ id: 'u', name: 'GP', kind: 'usb' }] }, 'GP'), null);
});

test('the status line', () => {
  assert.match(nativeStatusLine({}), /^Bluetooth\/USB-MIDI wordt uitgevoerd/);
  assert.equal(nativeStatusLine({ available: true, scanning: true, error: 'fout' }), 'Zoeken… fout');
  assert.equal(nativeStatusLine({
    available: true,
    devices: [{}, {}],
    connections: [{ name: 'A', via: 'usb', gp50_ble: true }, { name: 'B', via: 'ble', gp50_ble: true }, { name: 'C', via: 'ble' }],
  }), '2 MIDI-apparaten gevonden. A via USB B via Bluetooth · GP-50 SysEx C via Bluetooth');
});

test('one changed box changes only its device, in the devices order', () => {
  const list = [{ id: 'a' }, { id: 'b' }, { id: 'c' }];
  assert.deepEqual(accompanyAfter(list, ['c', 'gone'], 'a', true), ['a', 'c']);
  assert.deepEqual(accompanyAfter(list, ['a', 'c'], 'c', false), ['a']);
});
