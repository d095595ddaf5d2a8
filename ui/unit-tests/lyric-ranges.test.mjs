// Lyric colour ranges: which stored ones are shown, and how they follow an
// edit of the text or a new colour.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { paint, ranges, rebase } from '../src/presentation/lyric-ranges.js';
import { FIELD, textKey } from '../src/presentation/song-fields.js';

const red = '#ff4545';
const blue = '#38a2ff';
const at = (start, end, color = red) => ({ start, end, color });

function stored(lyrics, list, forText) {
  const meta = { lyricColors: list, ...(forText === undefined ? {} : { lyricColorsFor: forText }) };
  return { lyrics, source_fields: { [FIELD]: JSON.stringify(meta) } };
}

test('stored ranges are cleaned before they are shown', () => {
  const lyrics = 'een twee drie';
  const cases = [
    ['kept in order, colour lower-cased', [at(4, 8, '#FF4545'), at(0, 3)], [at(0, 3), at(4, 8)]],
    ['of overlapping ranges the earlier stays', [at(2, 6, blue), at(0, 4), at(4, 5)], [at(0, 4), at(4, 5)]],
    ['empty, negative, fractional or past the end', [at(3, 3), at(-1, 2), at(0.5, 2), at(10, 14), at(10, 13)], [at(10, 13)]],
    ['no colour or a short colour', [at(0, 2, 'red'), at(0, 2, '#fff'), { start: 0, end: 2 }], []],
  ];
  for (const [name, list, expected] of cases) assert.deepEqual(ranges(stored(lyrics, list)), expected, name);
});

test('ranges made for another text are not shown', () => {
  const lyrics = 'een twee';
  assert.deepEqual(ranges(stored(lyrics, [at(0, 3)], textKey(lyrics))), [at(0, 3)]);
  assert.deepEqual(ranges(stored(lyrics, [at(0, 3)], textKey('een drie'))), []);
  // A text given apart from the song is what counts.
  assert.deepEqual(ranges(stored(lyrics, [at(0, 3)], textKey(lyrics)), 'een drie'), []);
  const many = Array.from({ length: 257 }, (_, i) => at(i, i + 1));
  assert.deepEqual(ranges(stored('x'.repeat(300), many)), []);
});

test('ranges follow an edit of the text', () => {
  const list = [at(0, 3), at(4, 8, blue), at(9, 13)];
  const before = 'een twee drie';
  const cases = [
    ['typing before shifts what follows', 'o een twee drie', [at(2, 5), at(6, 10, blue), at(11, 15)]],
    ['typing inside stretches the range', 'een twoee drie', [at(0, 3), at(4, 9, blue), at(10, 14)]],
    ['typing after leaves all', 'een twee drie!', list],
    ['deleting a coloured word drops it', 'een drie', [at(0, 3), at(4, 8)]],
    ['a cut across two ranges keeps their outer parts', 'eeee drie', [at(0, 2), at(2, 4, blue), at(5, 9)]],
  ];
  for (const [name, after, expected] of cases) assert.deepEqual(rebase(list, before, after), expected, name);
});

test('painting splits the ranges it cuts', () => {
  const list = [at(0, 10)];
  const cases = [
    ['a colour inside', 2, 5, blue, [at(0, 2), at(2, 5, blue), at(5, 10)]],
    ['no colour takes it off', 2, 5, '', [at(0, 2), at(5, 10)]],
    ['an invalid colour takes it off too', 0, 10, '#12345', []],
    ['an empty span past the ranges changes nothing', 12, 12, blue, list],
    ['over the edge', 8, 12, '#38A2FF', [at(0, 8), at(8, 12, blue)]],
  ];
  for (const [name, start, end, color, expected] of cases) assert.deepEqual(paint(list, start, end, color), expected, name);
});
