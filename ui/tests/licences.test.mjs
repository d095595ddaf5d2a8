// The licence texts and the source offer that ship beside the bundled npm
// packages, as the program serves them to the page.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { test } from 'node:test';

import { startDivadi } from './support/divadi.mjs';

const packageFile = (path) => readFile(new URL(`../../node_modules/${path}`, import.meta.url), 'utf8');

// Every package in the lyric editor is named with its licence, and iro.js's
// file comes whole behind its offer.
test('lyric editor licences and iro.js source', async (t) => {
  const divadi = await startDivadi();
  t.after(() => divadi.stop());
  const get = async (path) => {
    const response = await fetch(divadi.origin + path, { signal: AbortSignal.timeout(10_000) });
    assert.equal(response.status, 200, path);
    assert.equal(response.headers.get('content-type'), 'text/plain; charset=utf-8', path);
    return response.text();
  };
  const licences = await get('/lyric-editor.LICENSE.txt');
  const packages = [
    'prosemirror-commands', 'prosemirror-history', 'prosemirror-keymap', 'prosemirror-model', 'prosemirror-state',
    'prosemirror-transform', 'prosemirror-view', 'orderedmap', 'rope-sequence', 'w3c-keyname', '@jaames/iro',
    '@irojs/iro-core', 'preact',
  ];
  for (const name of packages) {
    const { version } = JSON.parse(await packageFile(`${name}/package.json`));
    assert.ok(licences.includes(`${name} ${version}\n`), name);
  }
  assert.ok(licences.includes('Mozilla Public License Version 2.0'));
  assert.ok(licences.includes('Copyright (c) 2015-present Jason Miller'));
  const source = await get('/iro-color-picker.SOURCE.txt');
  assert.ok(source.startsWith('Source of the colour wheel in lyric-editor.js'));
  assert.ok(source.endsWith(await packageFile('@jaames/iro/dist/iro.es.js')));
  assert.ok(!source.includes('@VERSION@'));
});
