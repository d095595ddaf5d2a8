// Songs by id from a state view: the shown songs before the library's, the
// first of two with one id, and a fresh index for every new view. A song is
// the same whether it is looked up before the view's index is built, while
// building it, or from it.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { oneSong, songById } from '../src/shell/song-lookup.js';

test('songs are found in the view they are asked of', () => {
  const first = { display_songs: [{ id: 'a', title: 'Alpha' }, { id: 'a', title: 'Dubbel' }], songs: [{ id: 'b', title: 'Beta' }] };
  const second = { songs: [{ id: 'a', title: 'Alpha Twee' }] };
  const cases = [
    [first, 'a', 'Alpha'],
    [first, 'b', null],
    [second, 'a', 'Alpha Twee'],
    [first, 'a', 'Alpha'],
    [{}, 'a', null],
  ];
  for (const [view, id, title] of cases) {
    const titles = [oneSong, songById, oneSong].map((lookup) => lookup(view, id)?.title ?? null);
    assert.deepEqual(titles, [title, title, title], `${id} in ${JSON.stringify(view)}`);
  }
});
