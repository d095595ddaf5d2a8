// What the song list shows, read from a state view alone: the shown ids,
// the current and next position, the rows with their breaks, the texts of
// the next song and the keys that tell whether a list must be built again.

export const texts = {
  noSong: 'Kies een nummer',
  missing: 'Nummer ontbreekt',
  allSongs: 'Alle nummers',
};

export function activeSet(view) {
  if (!view || !view.active_set) return null;
  return (view.sets || []).find((set) => set.id === view.active_set) || null;
}

// Song ids of the shown list; without a set list the playback order
// holds only songs.
export function listedIds(view) {
  const set = activeSet(view);
  if (set) return set.songs || [];
  return (view.playback_songs || []).filter((entry) => typeof entry === 'string');
}

export function currentIndex(view) {
  return typeof view.current_index === 'number' ? view.current_index : -1;
}

// After the last song the first one is next; a set of one song is its own
// next song.
export function nextIndex(current, length) {
  return (current + 1) % (length || 1);
}

export function clock(seconds) {
  const rest = seconds % 60;
  return Math.floor(seconds / 60) + ':' + (rest < 10 ? '0' : '') + rest;
}

export function breakText(entry) {
  const seconds = entry.duration_seconds || 0;
  return (entry.name || '') + (seconds ? ' · ' + clock(seconds) : '');
}

// The list in the order it is shown: before each song the breaks placed
// before it, and after the last song those placed at or past the end.
export function listRows(ids, breaks) {
  const rows = [];
  const breaksAt = (index, last) => {
    for (const entry of breaks) {
      if (entry.before_index === index || (last && entry.before_index > index)) rows.push({ break: entry });
    }
  };
  ids.forEach((id, index) => {
    breaksAt(index, false);
    rows.push({ song: id, index });
  });
  breaksAt(ids.length, true);
  return rows;
}

export function inChunks(items, size) {
  const chunks = [];
  for (let start = 0; start < items.length; start += size) chunks.push(items.slice(start, start + size));
  return chunks;
}

// `name` is the next song's title, "Nummer ontbreekt" for a missing song,
// or empty when nothing comes next.
export function nextTexts(name) {
  return { line: name ? 'Hierna: ' + name : '', label: name ? 'Volgende: ' + name : 'Volgende' };
}

// What the song list is built from: the active set, its song ids with
// their titles, and its breaks. `songOf` answers a song by id, or null.
export function listKey(view, ids, songOf, breaks) {
  return JSON.stringify({
    set: view.active_set || '',
    songs: ids.map((id) => {
      const song = songOf(id);
      return [id, song ? song.title : null];
    }),
    breaks,
  });
}

export function setsKey(sets) {
  return JSON.stringify(sets.map((set) => [set.id, set.name]));
}

// Platform, model and the end of the device id, the empty ones left out.
export function identityLine(identity) {
  const id = identity.id || '';
  return [identity.platform, identity.model, id ? 'Apparaat-ID: ' + id.slice(-8) : ''].filter(Boolean).join(' · ');
}
