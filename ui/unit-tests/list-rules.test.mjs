// The song list's rules: which ids are shown, which position is next, where
// the breaks go, the break and next-song texts, and the keys that decide
// whether the list is built again.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  activeSet, breakText, inChunks, identityLine, listKey, listRows, listedIds, nextIndex, nextTexts, setsKey,
} from '../src/shell/list-rules.js';

const gig = { id: 'gig', name: 'Optreden', songs: ['a', 'b'], breaks: [] };

describe('the shown list', () => {
  // A set list is shown as it is; without one the playback order is shown
  // without its breaks, and an active id that names no set counts as none.
  test('the active set, else the songs of the playback order', () => {
    const playback = ['a', { kind: 'pause', name: 'Pauze' }, 'c'];
    const cases = [
      [{ active_set: 'gig', sets: [gig], playback_songs: playback }, ['a', 'b']],
      [{ active_set: '', sets: [gig], playback_songs: playback }, ['a', 'c']],
      [{ active_set: 'gone', sets: [gig], playback_songs: playback }, ['a', 'c']],
      [{ active_set: 'gig', sets: [{ id: 'gig' }] }, []],
      [{}, []],
    ];
    for (const [view, ids] of cases) assert.deepEqual(listedIds(view), ids, JSON.stringify(view));
    assert.equal(activeSet({ active_set: 'gone', sets: [gig] }), null);
    assert.equal(activeSet(null), null);
  });

  // The next position wraps from the last to the first; a list of one is
  // its own next song and an empty list points past its end.
  test('the next position', () => {
    const cases = [
      [0, 3, 1],
      [2, 3, 0],
      [0, 1, 0],
      [-1, 3, 0],
      [5, 3, 0],
      [-1, 0, 0],
      [3, 0, 0],
    ];
    for (const [current, length, next] of cases) assert.equal(nextIndex(current, length), next, `${current} of ${length}`);
  });
});

describe('rows and breaks', () => {
  // Breaks stand before the song they name; those at or past the end come
  // last in their own order; any other place is not shown.
  test('breaks are placed among the songs', () => {
    const at = (before_index, name) => ({ before_index, name });
    const breaks = [at(2, 'end'), at(0, 'first'), at(9, 'far'), at(1, 'middle'), at(-1, 'before'), at('1', 'text')];
    const shape = listRows(['a', 'b'], breaks).map((row) => (row.break ? row.break.name : `${row.index}:${row.song}`));
    assert.deepEqual(shape, ['first', '0:a', 'middle', '1:b', 'end', 'far']);
    assert.deepEqual(listRows([], [at(0, 'only')]).map((row) => row.break.name), ['only']);
  });

  // A break of no length shows only its name; a length is minutes and
  // two-digit seconds.
  test('break texts', () => {
    const cases = [
      [{ name: 'Pauze', duration_seconds: 905 }, 'Pauze · 15:05'],
      [{ name: 'Einde', duration_seconds: 0 }, 'Einde'],
      [{ name: 'Kort', duration_seconds: 9 }, 'Kort · 0:09'],
      [{ name: 'Uur', duration_seconds: 3600 }, 'Uur · 60:00'],
      [{ duration_seconds: 60 }, ' · 1:00'],
      [{ name: 'Zonder' }, 'Zonder'],
    ];
    for (const [entry, text] of cases) assert.equal(breakText(entry), text);
  });

  // Chunks are full but for the last; nothing makes no chunks.
  test('chunks', () => {
    const items = (count) => Array.from({ length: count }, (_, i) => i);
    assert.deepEqual(inChunks(items(5), 2), [[0, 1], [2, 3], [4]]);
    assert.deepEqual(inChunks(items(4), 2), [[0, 1], [2, 3]]);
    assert.deepEqual(inChunks([], 50), []);
    assert.deepEqual(inChunks(items(120), 50).map((chunk) => chunk.length), [50, 50, 20]);
  });
});

describe('texts and keys', () => {
  test('the next song texts', () => {
    assert.deepEqual(nextTexts('Beta'), { line: 'Hierna: Beta', label: 'Volgende: Beta' });
    assert.deepEqual(nextTexts('Nummer ontbreekt'), { line: 'Hierna: Nummer ontbreekt', label: 'Volgende: Nummer ontbreekt' });
    assert.deepEqual(nextTexts(''), { line: '', label: 'Volgende' });
  });

  // The list key changes with the set, an id, a title or a break, and with
  // nothing else of the view; the set choice's key only with ids and names.
  test('the list is built again only when what it shows changed', () => {
    const songs = { a: { id: 'a', title: 'Alpha' }, b: { id: 'b', title: 'Beta' } };
    const key = (view, ids, titles = songs, breaks = []) => listKey(view, ids, (id) => titles[id] || null, breaks);
    const base = key({ active_set: 'gig', current_index: 0 }, ['a', 'b']);
    assert.equal(key({ active_set: 'gig', current_index: 1, current: 'b' }, ['a', 'b']), base);
    const changed = [
      key({ active_set: '' }, ['a', 'b']),
      key({ active_set: 'gig' }, ['b', 'a']),
      key({ active_set: 'gig' }, ['a', 'b'], { ...songs, b: { id: 'b', title: 'Beta Twee' } }),
      key({ active_set: 'gig' }, ['a', 'b'], { a: songs.a }),
      key({ active_set: 'gig' }, ['a', 'b'], songs, [{ before_index: 1, name: 'Pauze' }]),
    ];
    for (const other of changed) assert.notEqual(other, base);

    const sets = [{ id: 'gig', name: 'Optreden', songs: ['a'] }];
    assert.equal(setsKey([{ ...sets[0], songs: ['a', 'b'] }]), setsKey(sets));
    assert.notEqual(setsKey([{ ...sets[0], name: 'Feest' }]), setsKey(sets));
  });

  test('the identity line', () => {
    const id = '11111111-2222-4333-8444-555566667777';
    const cases = [
      [{ platform: 'linux', model: 'ThinkPad', id }, 'linux · ThinkPad · Apparaat-ID: 66667777'],
      [{ platform: 'android', id: 'abc' }, 'android · Apparaat-ID: abc'],
      [{ model: '', id: '' }, ''],
      [{}, ''],
    ];
    for (const [identity, line] of cases) assert.equal(identityLine(identity), line);
  });
});
