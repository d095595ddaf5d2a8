// Songs of a state view by id. The index is built once per view: a list of
// thousands of songs looks up every entry on each render.

let index = { view: null, byId: null };

function songsOf(view) {
  return view.display_songs || view.songs || [];
}

export function songById(view, id) {
  if (index.view !== view) {
    const byId = new Map();
    for (const song of songsOf(view)) {
      if (!byId.has(song.id)) byId.set(song.id, song);
    }
    index = { view, byId };
  }
  return index.byId.get(id) || null;
}

// One song of a view whose index is not built yet: the first paint after
// a change looks up two songs and leaves the index to the list after it.
export function oneSong(view, id) {
  if (index.view === view) return songById(view, id);
  return songsOf(view).find((song) => song.id === id) || null;
}
