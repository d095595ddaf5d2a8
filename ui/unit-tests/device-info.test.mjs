// The platform information sent with device/initialize: control characters
// out, then cut to 40, 20 and 100 characters; the host's JSON only when it
// reads as an object.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { cleanDeviceInfo, cleanField, hostDeviceInfo } from '../src/shell/device-info.js';

test('fields lose control characters before they are cut', () => {
  const name = 'Telefoon\tvan de bassist met een veel te lange naam!';
  const cases = [
    [name, 40, 'Telefoonvan de bassist met een veel te l'],
    ['\u0000a\u001fb\u007fc\u0080d', 10, 'abc\u0080d'],
    ['\n\r\t', 5, ''],
    ['🎸'.repeat(5), 3, '🎸🎸🎸'],
    ['kort', 40, 'kort'],
    [42, 40, ''],
    [undefined, 40, ''],
    [null, 40, ''],
  ];
  for (const [value, limit, cleaned] of cases) assert.equal(cleanField(value, limit), cleaned, JSON.stringify(value));
});

test('each field has its own limit', () => {
  const long = 'x'.repeat(200);
  assert.deepEqual(cleanDeviceInfo({ name: long, platform: long, model: long, extra: 'weg' }), {
    name: 'x'.repeat(40),
    platform: 'x'.repeat(20),
    model: 'x'.repeat(100),
  });
  assert.deepEqual(cleanDeviceInfo({}), { name: '', platform: '', model: '' });
});

test("the host's text counts only as a JSON object", () => {
  const cases = [
    ['{"name":"Pixel","platform":"android"}', { name: 'Pixel', platform: 'android' }],
    ['null', null],
    ['"Pixel"', null],
    ['12', null],
    ['{kapot', null],
    ['', null],
    [undefined, null],
  ];
  for (const [text, info] of cases) assert.deepEqual(hostDeviceInfo(text), info, String(text));
});
