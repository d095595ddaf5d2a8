// favicon.ico read back as a browser reads it: one image, whose entry
// points at exactly the bytes of the program's icon.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { faviconFile } from '../favicon.mjs';

const icon = join(dirname(fileURLToPath(import.meta.url)), '..', 'src', 'icon-192.png');

test('the favicon is an ICO file holding the icon as its one PNG image', async () => {
  const ico = await faviconFile();
  const png = await readFile(icon);
  assert.deepEqual([ico.readUInt16LE(0), ico.readUInt16LE(2), ico.readUInt16LE(4)], [0, 1, 1], 'reserved, type icon, one image');
  // The icon is 256 pixels square, which an entry writes as 0.
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [256, 256]);
  assert.deepEqual([ico[6], ico[7]], [0, 0]);
  const size = ico.readUInt32LE(14);
  const offset = ico.readUInt32LE(18);
  assert.equal(offset + size, ico.length);
  assert.deepEqual(ico.subarray(offset, offset + size), png);
});
