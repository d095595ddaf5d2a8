// The song picker's list without page elements: the songs in Dutch order,
// those the search finds, which one stays chosen, and the custom tunings
// the editor offers.

import { tuning } from '../presentation/song-fields.js';

const collator = new Intl.Collator('nl');

export function lower(text) {
  return String(text || '').toLocaleLowerCase('nl');
}

export function sortedSongs(songs) {
  return songs.slice().sort((a, b) => collator.compare(a.title || '', b.title || ''));
}

// The songs whose title and artist hold `search` (lower-cased), as picker
// entries.
export function listedSongs(sorted, search) {
  return sorted
    .filter((song) => lower((song.title || '') + ' ' + (song.artist || '')).includes(search))
    .map((song) => ({ id: song.id, label: song.artist ? song.title + ' · ' + song.artist : song.title }));
}

// The previous choice while it is listed, else the current song, else the
// first listed one.
export function preferredChoice(ids, choice, current) {
  if (ids.includes(choice)) return choice;
  if (ids.includes(current)) return current;
  return ids[0] || '';
}

export function customTuningLabels(songs) {
  const labels = [];
  for (const song of songs) {
    const { key, label } = tuning(song);
    if (key === 'custom' && !labels.includes(label)) labels.push(label);
  }
  return labels.sort(collator.compare);
}
