// The coloured parts of a song's lyrics: ranges of UTF-16 positions with a
// "#rrggbb" colour, kept in order and without overlap, and how they follow
// an edit of the text. No page elements here.

import { maxRanges, metadata, textKey } from './song-fields.js';
import { hexColor } from './tunings-colors.js';

function validRange(range, length) {
  return Boolean(range) && Number.isInteger(range.start) && range.start >= 0 && Number.isInteger(range.end) &&
    range.end > range.start && range.end <= length && typeof range.color === 'string' && hexColor.test(range.color);
}

const byStart = (a, b) => a.start - b.start;

// Sorted by start; of two overlapping ranges the earlier one stays.
function cleanRanges(list, length) {
  const sorted = list
    .filter((range) => validRange(range, length))
    .map((range) => ({ start: range.start, end: range.end, color: range.color.toLowerCase() }))
    .sort(byStart);
  const kept = [];
  for (const range of sorted) {
    if (!kept.length || range.start >= kept[kept.length - 1].end) kept.push(range);
  }
  return kept;
}

// The song's stored ranges that fit `text` (else its lyrics); none when
// they were made for another text.
export function ranges(song, text) {
  const lyrics = typeof text === 'string' ? text : typeof song.lyrics === 'string' ? song.lyrics : '';
  const meta = metadata(song);
  const list = meta.lyricColors;
  if (!Array.isArray(list) || list.length > maxRanges) return [];
  if (typeof meta.lyricColorsFor === 'string' && meta.lyricColorsFor && meta.lyricColorsFor !== textKey(lyrics)) return [];
  return cleanRanges(list, lyrics.length);
}

// Moves ranges over one edit of the text: what stands before the edit
// stays, what stands after it shifts, a range around it stretches and a
// range the edit cuts keeps only its part outside the edit.
export function rebase(list, before, after) {
  let prefix = 0;
  const limit = Math.min(before.length, after.length);
  while (prefix < limit && before.charCodeAt(prefix) === after.charCodeAt(prefix)) prefix += 1;
  let suffix = 0;
  while (suffix < limit - prefix && before.charCodeAt(before.length - 1 - suffix) === after.charCodeAt(after.length - 1 - suffix)) suffix += 1;
  const oldEnd = before.length - suffix;
  const newEnd = after.length - suffix;
  const shift = after.length - before.length;
  const moved = list.map((range) => {
    if (range.end <= prefix) return { ...range };
    if (range.start >= oldEnd) return { ...range, start: range.start + shift, end: range.end + shift };
    const start = range.start <= prefix ? range.start : newEnd;
    const end = range.end >= oldEnd ? range.end + shift : prefix;
    return { ...range, start, end };
  });
  return moved.filter((range) => range.end > range.start);
}

// Colours start..end with `color`, or takes the colour off it when
// `color` is no colour; ranges it cuts are split.
export function paint(list, start, end, color) {
  const result = [];
  for (const range of list) {
    if (range.end <= start || range.start >= end) {
      result.push({ ...range });
      continue;
    }
    if (range.start < start) result.push({ ...range, end: start });
    if (range.end > end) result.push({ ...range, start: end });
  }
  if (end > start && typeof color === 'string' && hexColor.test(color)) {
    result.push({ start, end, color: color.toLowerCase() });
  }
  return result.sort(byStart);
}
