// The song picker's list: Dutch order, search, the choice that stays, and
// the custom tunings offered.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { customTuningLabels, listedSongs, preferredChoice, sortedSongs } from '../src/library/song-list.js';
import { FIELD } from '../src/presentation/song-fields.js';

const songs = [
  { id: '1', title: 'zee', artist: 'Bram' },
  { id: '2', title: 'Één keer', artist: '' },
  { id: '3', title: 'Appel' },
  { id: '4', title: 'eerste', artist: 'Ánna' },
];

test('songs are sorted in Dutch order and searched in title and artist', () => {
  const sorted = sortedSongs(songs);
  assert.deepEqual(sorted.map((song) => song.id), ['3', '2', '4', '1']);
  assert.deepEqual(listedSongs(sorted, ''), [
    { id: '3', label: 'Appel' },
    { id: '2', label: 'Één keer' },
    { id: '4', label: 'eerste · Ánna' },
    { id: '1', label: 'zee · Bram' },
  ]);
  const found = (search) => listedSongs(sorted, search).map((entry) => entry.id);
  assert.deepEqual(found('één'), ['2']);
  assert.deepEqual(found('e b'), ['1']);
  assert.deepEqual(found('ánna'), ['4']);
  assert.deepEqual(found('undefined'), []);
});

test('the previous choice stays, else the current song, else the first', () => {
  const cases = [
    [['a', 'b'], 'b', 'a', 'b'],
    [['a', 'b'], 'x', 'b', 'b'],
    [['a', 'b'], 'x', 'y', 'a'],
    [[], 'x', 'y', ''],
  ];
  for (const [ids, choice, current, expected] of cases) assert.equal(preferredChoice(ids, choice, current), expected);
});

test('custom tunings are offered once each, sorted', () => {
  const custom = (label) => ({ source_fields: { [FIELD]: JSON.stringify({ tuning: 'custom', tuningLabel: label }) } });
  const given = [custom('Open G'), custom(' open  d'), custom('Open G '), custom('x'.repeat(49)), { source_fields: { [FIELD]: '{"tuning":"half"}' } }, {}];
  assert.deepEqual(customTuningLabels(given), ['open d', 'Open G']);
});
