// The LAN start's scripts: each one the LAN copy ships, in the start's own
// order, and none of the start's own set left out once it ships.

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

test('the start loads what the LAN copy ships, in its own order with the split rules as on the desktop', async () => {
  const shipped = copyFiles('web');
  const ships = (name) => shipped.includes(`${name}.js`);
  const desktopOrder = [...(await readPage('desktop')).matchAll(/<script defer src="([^"]+)\.js"/g)].map((match) => match[1]);
  assert.deepEqual(startScripts.filter((name) => features.includes(name)), features.filter(ships));
  const splitShipped = desktopOrder.filter((name) => split.includes(name) && ships(name));
  assert.deepEqual(startScripts.filter((name) => split.includes(name)), splitShipped);
  for (const name of splitShipped) {
    const screen = desktopOrder.slice(desktopOrder.indexOf(name)).find((next) => features.includes(next) && ships(next));
    assert.ok(startScripts.indexOf(name) < startScripts.indexOf(screen), `${name} before ${screen}`);
  }
  assert.deepEqual(startScripts.filter((name) => !ships(name)), []);
  assert.equal(startScripts.at(-1), 'app');
});
