// The rules of a set's playing time as shown: the clock notation, the
// description of a planned time, the timing fields and the link labels.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { clock, describe, lengths, linkLabel, setLinked, summaryDetail, timingValue, wholeSeconds } from '../src/sets/timing-rules.js';

test('clock shows hours only from one hour on', () => {
  const cases = [[0, '0:00'], [65, '1:05'], [3599, '59:59'], [3600, '1:00:00'], [3725, '1:02:05'], [36000, '10:00:00'], [59.9, '0:59'], [-5, '0:00']];
  for (const [seconds, text] of cases) assert.equal(clock(seconds), text, String(seconds));
});

test('a planned time says at least when a length is unknown, about when defaults stood in', () => {
  const cases = [
    [{ seconds: 385 }, '6:25'],
    [{ seconds: 385, unknown: 1 }, 'minstens 6:25 · 1 duur onbekend'],
    [{ seconds: 600, defaulted: 2 }, 'circa 10:00 · 2 met standaardduur'],
    [{ seconds: 3725, unknown: 1, defaulted: 2 }, 'minstens 1:02:05 · 1 duur onbekend · 2 met standaardduur'],
    [undefined, '0:00'],
  ];
  for (const [part, text] of cases) assert.equal(describe(part), text, JSON.stringify(part));
});

test('timing fields take whole seconds from 0 to 10800, empty as 0', () => {
  for (const [text, value] of [['', 0], [' 180 ', 180], ['10800', 10800], ['10801', null], ['-1', null], ['1.5', null], ['x', null]]) {
    if (value === null) assert.throws(() => wholeSeconds(text), { message: 'Gebruik hele seconden van 0 tot en met 10800' }, text);
    else assert.equal(wholeSeconds(text), value, text);
  }
});

test('the timing to save has sorted links and copies of the positions', () => {
  const positions = { linked: [3, 1], completed: [2, 0] };
  const timing = timingValue({ default_song: '180', between_songs: '', between_linked: '5' }, positions);
  assert.deepEqual(timing, { default_song: 180, between_songs: 0, between_linked: 5, linked: [1, 3], completed: [2, 0] });
  timing.completed.push(9);
  assert.deepEqual(positions, { linked: [3, 1], completed: [2, 0] });
});

test('a link is set once and kept sorted', () => {
  const positions = { linked: [3] };
  setLinked(positions, 1, true);
  setLinked(positions, 1, true);
  assert.deepEqual(positions.linked, [1, 3]);
  setLinked(positions, 3, false);
  setLinked(positions, 2, false);
  assert.deepEqual(positions.linked, [1]);
});

test('link labels name both songs, a missing one as such', () => {
  const titles = { a: 'Alpha', b: 'Beta' };
  const titleOf = (id) => titles[id] || '';
  assert.equal(linkLabel(1, titleOf, ['a', 'b']), '1 → 2: Alpha / Beta');
  assert.equal(linkLabel(2, titleOf, ['a', 'b', 'gone']), '2 → 3: Beta / Ontbrekend nummer');
});

test('lengths are null for songs without one and for missing songs', () => {
  const data = { songs: [{ id: 'a', duration_seconds: 200 }, { id: 'b' }, { id: 'c', duration_seconds: null }] };
  assert.deepEqual(lengths(data, ['a', 'b', 'c', 'gone', 'a']), [200, null, null, null, 200]);
  assert.deepEqual(lengths({}, ['a']), [null]);
});

test('the summary detail counts from the current song, one-based', () => {
  assert.equal(summaryDetail({ remaining: { seconds: 65 }, block: { seconds: 30, defaulted: 1 } }, 0), 'Vanaf 1: 1:05 · Tot volgende set: circa 0:30 · 1 met standaardduur');
});
