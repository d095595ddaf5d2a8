// Base64 of bytes as the browser's proofs and data addresses carry them.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { base64, bytesOfBase64 } from '../src/lib/byte-text.js';

// A view encodes its own bytes only, whatever buffer it lies in; every byte
// value survives the way back.
test('Base64 of buffers and views, and back', () => {
  const all = Uint8Array.from({ length: 256 }, (_, i) => i);
  const cases = [
    [new ArrayBuffer(0), ''],
    [Uint8Array.of(0xff, 0, 0x80).buffer, '/wCA'],
    [new TextEncoder().encode('<svg/>'), 'PHN2Zy8+'],
    [all.subarray(250, 253), '+vv8'],
    [new Uint16Array(all.buffer, 2, 1), 'AgM='],
  ];
  for (const [bytes, text] of cases) assert.equal(base64(bytes), text);
  assert.deepEqual(bytesOfBase64(base64(all)), all);
});

test('a text that is not Base64 is refused', () => {
  for (const text of ['a', 'ab$d', '====']) assert.throws(() => bytesOfBase64(text));
});
