// Reading a QR code from a picture the way a phone's camera would, with
// zbarimg (Debian's zbar-tools).

import { spawnSync } from 'node:child_process';

// The text in the picture at `path`, or null when zbarimg finds no code or
// no picture.
export function zbar(path) {
  const run = spawnSync('zbarimg', ['-q', '--raw', path], { encoding: 'utf8' });
  return run.status === 0 ? run.stdout.replace(/\n$/, '') : null;
}
