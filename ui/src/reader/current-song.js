// The current song of a state view as the reader and the metronome see it:
// looked up among the shown songs, and whether its lyrics can be read. No
// page elements here.

export function songOf(view, id) {
  const songs = (view && (view.display_songs || view.songs)) || [];
  return songs.find((song) => song.id === id) || null;
}

export function currentSong(view) {
  return view && view.current ? songOf(view, view.current) : null;
}

// Songs whose lyrics cannot be read in the current scope.
export function isBlocked(view, id) {
  const blocked = (view && view.view && view.view.blocked) || [];
  return blocked.includes(id);
}
