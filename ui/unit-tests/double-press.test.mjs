// When a second press on a song opens the reader instead of selecting again.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { doublePressMs, isDoublePress, pressKey, selectionHolds } from '../src/shell/double-press.js';

// Only the same set, position and song within 450 ms, and never from the
// keyboard; a song that stands twice in a set is two entries.
test('the double-press decision', () => {
  const key = pressKey('gig', 2, 'song-a');
  const last = { key, time: 10_000 };
  const cases = [
    ['400 ms later', last, key, 10_400, false, true],
    ['at the limit', last, key, 10_000 + doublePressMs, false, true],
    ['just past it', last, key, 10_451, false, false],
    ['500 ms later', last, key, 10_500, false, false],
    ['from the keyboard', last, key, 10_100, true, false],
    ['no press before', null, key, 10_100, false, false],
    ['same song at another position', last, pressKey('gig', 3, 'song-a'), 10_100, false, false],
    ['same position in another set', last, pressKey('', 2, 'song-a'), 10_100, false, false],
    ['another song at the position', last, pressKey('gig', 2, 'song-b'), 10_100, false, false],
  ];
  for (const [name, before, pressed, now, keyboard, double] of cases) {
    assert.equal(isDoublePress(before, pressed, now, keyboard), double, name);
  }
});

// The reader opens only while the view still shows what the first press
// selected.
test('the selection holds', () => {
  const view = { active_set: 'gig', current_index: 2, current: 'song-a' };
  assert.equal(selectionHolds(view, 'gig', 2, 'song-a'), true);
  assert.equal(selectionHolds({ ...view, active_set: null }, '', 2, 'song-a'), true);
  for (const other of [{ current_index: 3 }, { current: 'song-b' }, { active_set: 'feest' }]) {
    assert.equal(selectionHolds({ ...view, ...other }, 'gig', 2, 'song-a'), false, JSON.stringify(other));
  }
  assert.equal(selectionHolds(null, 'gig', 2, 'song-a'), false);
});
