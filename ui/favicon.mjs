// favicon.ico, which browsers ask every origin for on their own: the
// program's icon (src/icon-192.png) as the one PNG image of an ICO file.

import { readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const icon = join(dirname(fileURLToPath(import.meta.url)), 'src', 'icon-192.png');

// An ICO directory entry holds width and height in one byte each, 0 for 256.
const sideByte = (side) => (side >= 256 ? 0 : side);

export async function faviconFile() {
  const png = await readFile(icon);
  const head = Buffer.alloc(22);
  head.writeUInt16LE(1, 2);
  head.writeUInt16LE(1, 4);
  head.writeUInt8(sideByte(png.readUInt32BE(16)), 6);
  head.writeUInt8(sideByte(png.readUInt32BE(20)), 7);
  head.writeUInt16LE(1, 10);
  head.writeUInt16LE(32, 12);
  head.writeUInt32LE(png.length, 14);
  head.writeUInt32LE(head.length, 18);
  return Buffer.concat([head, png]);
}
