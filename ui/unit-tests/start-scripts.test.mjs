// The LAN start's scripts: each one the LAN copy ships, in the desktop
// page's order, and none of the start's own set left out once it ships.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { copyFiles } from '../files.mjs';
import { readPage } from '../page.mjs';
import { startScripts } from '../src/web/start-scripts.js';

// The start's feature scripts, and the shared rules split out of them.
const features = [
  'workspace-ui', 'midi-management-ui', 'midi-ui', 'timing-ui', 'presentation-ui', 'lyric-editor', 'library-ui',
  'agenda-ui', 'peer-ui', 'cloud-ui', 'preset-controls-ui', 'output-ui', 'scope-ui', 'metronome-ui', 'mirl-core',
  'mirl-storingskaart', 'support-ui', 'mirl-shared', 'mirl-ui', 'samples-catalog', 'samples-ui', 'app',
];
const split = ['form-kit', 'midi-steps', 'song-colors', 'set-editor-ui', 'reader-ui', 'output-texts'];

test('the start loads what the LAN copy ships, in the desktop order', async () => {
  const shipped = copyFiles('web');
  const desktopOrder = [...(await readPage('desktop')).matchAll(/<script defer src="([^"]+)\.js"/g)].map((match) => match[1]);
  const expected = desktopOrder.filter((name) => [...features, ...split].includes(name) && shipped.includes(`${name}.js`));
  assert.deepEqual(startScripts, expected);
  assert.deepEqual(startScripts.filter((name) => !shipped.includes(`${name}.js`)), []);
  assert.equal(startScripts.at(-1), 'app');
});
