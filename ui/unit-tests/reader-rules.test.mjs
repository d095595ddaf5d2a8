// The reader's scroll plan and status line, font range and swipes.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { clampFont, scrollPlan, scrollStatus, swipeEnd, swipeMove } from '../src/reader/reader-rules.js';
import { currentSong, isBlocked } from '../src/reader/current-song.js';

test('the scroll plan follows the lengths the song gives', () => {
  const distance = 2800;
  const cases = [
    ['length and pre-roll', { duration_seconds: 300, auto_scroll_pre_roll_seconds: 20 }, { wait: 20000, rate: distance / 280000, planned: 300000 }],
    ['scroll duration wins over length', { duration_seconds: 300, auto_scroll_duration_seconds: 100, auto_scroll_pre_roll_seconds: 5 }, { wait: 5000, rate: distance / 100000, planned: 105000 }],
    ['a pre-roll longer than the song leaves one second', { duration_seconds: 10, auto_scroll_pre_roll_seconds: 30 }, { wait: 30000, rate: distance / 1000, planned: 31000 }],
    ['no lengths: 24 pixels a second', {}, { wait: 0, rate: 0.024, planned: null }],
    ['zero or text lengths count as none', { duration_seconds: 0, auto_scroll_duration_seconds: '60', auto_scroll_pre_roll_seconds: -3 }, { wait: 0, rate: 0.024, planned: null }],
  ];
  for (const [name, song, plan] of cases) assert.deepEqual(scrollPlan(song, distance), plan, name);
});

test('the status line counts down, then shows the time played', () => {
  const plan = { wait: 20000, planned: 300000 };
  const cases = [
    [plan, 0, 'Scrollen begint over 20 s'],
    [plan, 19001, 'Scrollen begint over 1 s'],
    [plan, 20000, 'Meescrollen · 0:20 / 5:00'],
    [plan, 65999, 'Meescrollen · 1:05 / 5:00'],
    [{ wait: 0, planned: null }, 600000, 'Meescrollen · 10:00'],
  ];
  for (const [given, elapsed, line] of cases) assert.equal(scrollStatus(given, elapsed), line);
});

test('the font is rounded and kept within 8 to 48', () => {
  const cases = [[7, 8], [8, 8], [20.4, 20], [20.5, 21], [48, 48], [60, 48]];
  for (const [given, size] of cases) assert.equal(clampFont(given), size, String(given));
  assert.ok(Number.isNaN(clampFont(NaN)));
});

test('a sideways move is a swipe; a steep or short one is not', () => {
  const moves = [
    [0, 17, 'cancel'],
    [17, 17, 'cancel'],
    [0, 16, ''],
    [25, 10, 'hold'],
    [24, 0, ''],
    [30, 20, ''],
  ];
  for (const [dx, dy, kind] of moves) assert.equal(swipeMove(dx, dy), kind, `move ${dx},${dy}`);
  const ends = [
    [-50, 0, ''],
    [-60, 0, 'next'],
    [60, 0, 'previous'],
    [-56, 0, 'next'],
    [-60, 40, ''],
    [-60, 39, 'next'],
  ];
  for (const [dx, dy, direction] of ends) assert.equal(swipeEnd(dx, dy), direction, `end ${dx},${dy}`);
});

test('the current song is looked up among the shown songs', () => {
  const shown = { id: 'a', title: 'shown' };
  const view = { current: 'a', display_songs: [shown], songs: [{ id: 'a', title: 'library' }], view: { blocked: ['b'] } };
  assert.equal(currentSong(view), shown);
  assert.equal(currentSong({ ...view, display_songs: undefined }).title, 'library');
  assert.equal(currentSong({ ...view, current: '' }), null);
  assert.equal(currentSong({ ...view, current: 'x' }), null);
  assert.equal(currentSong(null), null);
  assert.deepEqual([isBlocked(view, 'b'), isBlocked(view, 'a'), isBlocked({}, 'b')], [true, false, false]);
});
