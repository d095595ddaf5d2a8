// The randomUUID stand-in's formatting and the JSON copy.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { jsonCopy } from '../src/lib/json-copy.js';
import { uuidFromBytes } from '../src/shell/uuid.js';

// Version and variant bits are forced whatever the random bytes hold; the
// bytes given are not changed.
test('version 4 UUIDs from random bytes', () => {
  const cases = [
    [new Uint8Array(16), '00000000-0000-4000-8000-000000000000'],
    [new Uint8Array(16).fill(0xff), 'ffffffff-ffff-4fff-bfff-ffffffffffff'],
    [Uint8Array.from({ length: 16 }, (_, i) => i * 17), '00112233-4455-4677-8899-aabbccddeeff'],
  ];
  for (const [bytes, uuid] of cases) {
    const before = [...bytes];
    assert.equal(uuidFromBytes(bytes), uuid);
    assert.deepEqual([...bytes], before);
  }
});

test('a JSON copy is deep, and nothing stays nothing', () => {
  const original = { a: [1, { b: 'x' }] };
  const copy = jsonCopy(original);
  assert.deepEqual(copy, original);
  assert.notEqual(copy.a[1], original.a[1]);
  assert.equal(jsonCopy(null), null);
  assert.equal(jsonCopy(undefined), undefined);
});
