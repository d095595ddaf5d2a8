// The lyric editor's document: which colour ranges it takes from a stored
// song, and the ranges it gives back.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { documentOf, readDocument, usableRanges } from '../lyric-editor/document.mjs';

const text = 'Eerste regel\nTweede regel';

// Ranges that cannot stand over the text are left out; colours come back
// lower-cased and in text order.
test('ranges taken from a stored song', () => {
  const cases = [
    { name: 'kept, lower-cased', ranges: [{ start: 0, end: 6, color: '#FF4545' }], kept: [[0, 6, '#ff4545']] },
    { name: 'sorted by start', ranges: [{ start: 13, end: 19, color: '#38a2ff' }, { start: 0, end: 6, color: '#ff4545' }], kept: [[0, 6, '#ff4545'], [13, 19, '#38a2ff']] },
    { name: 'overlap with an earlier range', ranges: [{ start: 0, end: 8, color: '#ff4545' }, { start: 7, end: 10, color: '#38a2ff' }], kept: [[0, 8, '#ff4545']] },
    { name: 'touching ranges both stay', ranges: [{ start: 0, end: 6, color: '#ff4545' }, { start: 6, end: 9, color: '#38a2ff' }], kept: [[0, 6, '#ff4545'], [6, 9, '#38a2ff']] },
    { name: 'empty range', ranges: [{ start: 4, end: 4, color: '#ff4545' }], kept: [] },
    { name: 'beyond the text', ranges: [{ start: 20, end: 26, color: '#ff4545' }], kept: [] },
    { name: 'ends at the text end', ranges: [{ start: 20, end: 25, color: '#ff4545' }], kept: [[20, 25, '#ff4545']] },
    { name: 'named colour', ranges: [{ start: 0, end: 6, color: 'red' }], kept: [] },
    { name: 'short hex', ranges: [{ start: 0, end: 6, color: '#f00' }], kept: [] },
    { name: 'fractional place', ranges: [{ start: 0.5, end: 6, color: '#ff4545' }], kept: [] },
    { name: 'negative start', ranges: [{ start: -1, end: 6, color: '#ff4545' }], kept: [] },
    { name: 'not a list', ranges: { start: 0, end: 6, color: '#ff4545' }, kept: [] },
  ];
  for (const { name, ranges, kept } of cases) {
    const found = usableRanges(text, ranges).map((range) => [range.start, range.end, range.color]);
    assert.deepEqual(found, kept, name);
  }
});

// What goes in comes back, over line breaks and characters outside the
// basic plane, and neighbouring runs of one colour come back as one.
test('text and ranges through the document', () => {
  const emoji = 'Zing 🎤 mee\nen nog eens';
  const cases = [
    { text, ranges: [{ start: 0, end: 6, color: '#ff4545' }, { start: 13, end: 19, color: '#38a2ff' }] },
    { text: emoji, ranges: [{ start: 5, end: 7, color: '#38a2ff' }] },
    { text: '', ranges: [] },
    { text: '  ingesprongen\n\n\tmet tab  ', ranges: [{ start: 0, end: 4, color: '#ff4545' }] },
  ];
  for (const { text: given, ranges } of cases) {
    assert.deepEqual(readDocument(documentOf(given, ranges)), { text: given, ranges }, JSON.stringify(given));
  }
  const split = documentOf(text, [{ start: 0, end: 3, color: '#ff4545' }, { start: 3, end: 6, color: '#ff4545' }]);
  assert.deepEqual(readDocument(split).ranges, [{ start: 0, end: 6, color: '#ff4545' }]);
});
