// The rules of the set editor's draft: the order of rows, how removing and
// moving songs shift breaks and timing positions, the checks of pauses and
// breaks, and the set a save sends.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { breakLabel, draftRows, editedBreak, moveBreak, newPause, pausePlaces, removeSong, setToSave, songsByTitle, swapSongs } from '../src/sets/set-rules.js';

function draftOf(count, breaks = []) {
  return { songs: Array.from({ length: count }, (_, i) => 's' + i), breaks };
}

test('removing a song drops its links in and out and shifts what comes after', () => {
  // [songs, index removed, linked, completed, linked after, completed after]
  const cases = [
    [3, 1, [1, 2], [], [], []],
    [4, 0, [3], [], [2], []],
    [4, 3, [3], [0, 3], [], [0]],
    [4, 1, [3], [0, 1, 2], [2], [0, 1]],
    [3, 2, [1], [], [1], []],
  ];
  for (const [count, index, linked, completed, linkedAfter, completedAfter] of cases) {
    const draft = draftOf(count);
    const positions = { linked, completed };
    removeSong(draft, positions, index);
    assert.equal(draft.songs.length, count - 1);
    assert.ok(!draft.songs.includes('s' + index));
    assert.deepEqual([positions.linked, positions.completed], [linkedAfter, completedAfter], JSON.stringify([count, index, linked, completed]));
  }
});

test('breaks after a removed song move up with it; those before it stay', () => {
  const breaks = [{ before_index: 0 }, { before_index: 1 }, { before_index: 2 }, { before_index: 3 }];
  const draft = draftOf(3, breaks);
  removeSong(draft, { linked: [], completed: [] }, 1);
  assert.deepEqual(breaks.map((entry) => entry.before_index), [0, 1, 1, 2]);
});

test('swapping neighbours swaps their completed marks and leaves links alone', () => {
  const draft = draftOf(3);
  const positions = { linked: [1], completed: [0, 2] };
  swapSongs(draft, positions, 0);
  assert.deepEqual(draft.songs, ['s1', 's0', 's2']);
  assert.deepEqual(positions, { linked: [1], completed: [1, 2] });
  for (const at of [-1, 2]) {
    swapSongs(draft, positions, at);
    assert.deepEqual(draft.songs, ['s1', 's0', 's2'], String(at));
  }
});

test('a break moves between the first place and after the last song', () => {
  const draft = draftOf(2, [{ before_index: 0 }, { before_index: 2 }]);
  moveBreak(draft, 0, -1);
  moveBreak(draft, 1, 1);
  assert.deepEqual(draft.breaks.map((entry) => entry.before_index), [0, 2]);
  moveBreak(draft, 0, 1);
  moveBreak(draft, 1, -1);
  assert.deepEqual(draft.breaks.map((entry) => entry.before_index), [1, 1]);
});

test('rows: breaks before their song in their own order, the last ones after every song', () => {
  const breaks = [{ before_index: 2 }, { before_index: 0 }, { before_index: 2 }, { before_index: 1 }];
  const rows = draftRows(['a', 'b'], breaks).map((row) => (row.kind === 'song' ? row.id : 'break' + row.index));
  assert.deepEqual(rows, ['break1', 'a', 'break3', 'b', 'break0', 'break2']);
  assert.deepEqual(draftRows([], [{ before_index: 0 }]).map((row) => row.kind), ['break']);
});

test('break labels: kind, name, and minutes past an hour without hours', () => {
  const cases = [
    [{ kind: 'pause', name: 'Pauze', duration_seconds: 905 }, 'Pauze: Pauze · 15:05'],
    [{ kind: 'pause', name: 'Koffie', duration_seconds: 0 }, 'Pauze: Koffie'],
    [{ kind: 'set', name: 'Deel 2', duration_seconds: 3725 }, 'Blok: Deel 2 · 62:05'],
    [{ kind: 'other' }, 'Blok: '],
  ];
  for (const [entry, label] of cases) assert.equal(breakLabel(entry), label);
});

test('a new pause takes a name, 0 to 180 minutes in any fraction and a place in the set', () => {
  const draft = draftOf(2);
  const cases = [
    [['Pauze', '0.5', '0'], { before_index: 0, kind: 'pause', name: 'Pauze', duration_seconds: 30 }],
    [[' Lang ', '180', '2'], { before_index: 2, kind: 'pause', name: 'Lang', duration_seconds: 10800 }],
    [['Pauze', '180.5', '0'], null],
    [['Pauze', '-1', '0'], null],
    [['Pauze', '', '0'], null],
    [['Pauze', 'x', '0'], null],
    [['  ', '15', '0'], null],
    [['Pauze', '15', '3'], null],
    [['Pauze', '15', '1.5'], null],
  ];
  for (const [[name, minutes, place], pause] of cases) assert.deepEqual(newPause(name, minutes, place, draft), pause, JSON.stringify([name, minutes, place]));
  const full = draftOf(1, Array.from({ length: 128 }, () => ({ before_index: 0 })));
  assert.equal(newPause('Pauze', '15', '0', full), null);
});

test('an edited break takes whole minutes and seconds up to three hours', () => {
  const cases = [
    [['Pauze', '15', '5'], { name: 'Pauze', duration_seconds: 905 }],
    [['Pauze', '180', '0'], { name: 'Pauze', duration_seconds: 10800 }],
    [['Pauze', '180', '1'], null],
    [['Pauze', '1', '60'], null],
    [['Pauze', '1.5', '0'], null],
    [['Pauze', '', '0'], null],
    [['', '1', '0'], null],
  ];
  for (const [args, edited] of cases) assert.deepEqual(editedBreak(...args), edited, JSON.stringify(args));
});

test('pause places name each song, a missing one as such, and the end', () => {
  const titles = { a: 'Alpha' };
  assert.deepEqual(pausePlaces(['a', 'gone'], (id) => titles[id]), [['0', 'Voor 1. Alpha'], ['1', 'Voor 2. nummer ontbreekt'], ['2', 'Na het laatste nummer']]);
});

test('a saved set keeps its own keys but no smart-list fields; a copy keeps neither', () => {
  const loaded = {
    id: 's1', name: 'Oud', songs: ['a'], breaks: [], source_id: 'src', extra: 1,
    source_fields: { 'divadi.smartlist.v1': '{}', 'divadi.smartlist.import_error': 'x', own: 'y' },
  };
  const typed = { name: 'Nieuw', songs: ['a', 'b'], breaks: [{ before_index: 1 }], timing: { default_song: 0 } };
  const set = setToSave(loaded, typed, false, 's1');
  assert.deepEqual(set, { ...loaded, ...typed, id: 's1', source_fields: { own: 'y' } });
  assert.equal(loaded.source_fields.own, 'y');
  const copy = setToSave(loaded, typed, true, 's2');
  assert.deepEqual([copy.id, copy.source_id, copy.source_fields, copy.extra], ['s2', null, {}, 1]);
  assert.deepEqual(setToSave(null, typed, false, 'n'), { ...typed, id: 'n', source_fields: {} });
});

test('the song picker sorts titles in Dutch order, equal titles by id', () => {
  const songs = [{ id: '2', title: 'beta' }, { id: '3', title: 'Alpha' }, { id: '1', title: 'alpha' }, { id: '0', title: 'Émile' }, { id: '4' }];
  assert.deepEqual(songsByTitle(songs).map((song) => song.id), ['4', '1', '3', '2', '0']);
});
