// Finding a song: the search field and the picker, and the custom tunings
// the editor offers from the whole library.

import { $, el } from '../lib/dom.js';
import { customTuningLabels, listedSongs, lower, preferredChoice, sortedSongs } from './song-list.js';

export function createFinder(library) {
  const { read, isBusy } = library;
  const cache = { view: null, songs: '', search: null, tunings: '' };
  let choice = '';

  // The same state view lists the same songs: the sort and its key are
  // skipped, which a render while an action runs would pay for nothing.
  function renderPicker() {
    const search = lower($('songSearch').value);
    const view = read();
    if (view === cache.view && search === cache.search) return;
    cache.view = view;
    const songs = sortedSongs(library.songs());
    const key = JSON.stringify(songs.map((song) => [song.id, song.title, song.artist]));
    if (key === cache.songs && search === cache.search) return;
    cache.songs = key;
    cache.search = search;
    const listed = listedSongs(songs, search);
    const picker = $('songPicker');
    picker.replaceChildren(...listed.map((entry) => new Option(entry.label, entry.id)));
    choice = preferredChoice(listed.map((entry) => entry.id), choice, view && view.current);
    picker.value = choice;
    $('songEdit').disabled = isBusy() || !choice;
  }

  function renderTuningChoices() {
    const labels = customTuningLabels(library.songs());
    const key = JSON.stringify(labels);
    if (key === cache.tunings) return;
    cache.tunings = key;
    $('songCustomTuningChoices').replaceChildren(...labels.map((label) => el('option', { value: label })));
  }

  // The picker's own choice, kept across renders.
  function picked() {
    choice = $('songPicker').value;
  }

  // After a save: the saved song is chosen, even when the list looks the same.
  function choose(id) {
    choice = id;
    cache.songs = '';
    renderPicker();
  }

  return { renderPicker, renderTuningChoices, picked, choose };
}
