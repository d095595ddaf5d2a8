// Which requests ask an Android host first, and the view inside a reply.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { needsLanAccess, needsMidiDiscovery, viewOf } from '../src/shell/road-rules.js';

test('paths that reach the local network or MIDI discovery', () => {
  const cases = [
    ['peer/create', {}, true, false],
    ['peer/access', {}, true, false],
    ['bridge/pair', {}, true, false],
    ['output/arm', {}, true, true],
    ['output/discover', {}, true, true],
    ['peer/settings', { enabled: true }, true, false],
    ['peer/settings', { enabled: false }, false, false],
    ['peer/settings', { enabled: 'true' }, false, false],
    ['peer/settings', null, false, false],
    ['song/select', { enabled: true }, false, false],
    ['state', {}, false, false],
  ];
  for (const [path, body, lan, midi] of cases) {
    assert.equal(needsLanAccess(path, body), lan, `${path} ${JSON.stringify(body)}`);
    assert.equal(needsMidiDiscovery(path), midi, path);
  }
});

// An action's reply may wrap the view as `state`; only an object counts.
test('the view of a reply', () => {
  const view = { songs: [] };
  const cases = [
    [{ state: view, warning: 'let op' }, view],
    [view, view],
    [{ state: 'tekst' }, { state: 'tekst' }],
    [{ state: null }, { state: null }],
    [null, null],
    [undefined, undefined],
  ];
  for (const [reply, seen] of cases) assert.deepEqual(viewOf(reply), seen, JSON.stringify(reply));
  assert.equal(viewOf({ state: view }), view);
});
