// The song editor's draft: a song loaded into the fields, and saved back
// as the whole record with the heads it was loaded with, so that a change
// made elsewhere meanwhile is refused instead of overwritten.

import { $, messageOf } from '../lib/dom.js';
import { jsonCopy } from '../lib/json-copy.js';
import { currentInstrument } from '../presentation/instrument.js';
import { ranges } from '../presentation/lyric-ranges.js';
import { collapse, colorChoice, metadata, saveMetadata } from '../presentation/song-fields.js';
import { newSongTitle } from './editor-form.js';
import { draftProblem, numbers, readNumbers } from './song-draft.js';
import { renderColorChoice, renderGuitarBox } from './title-look.js';

const saved = 'Nummer en songtekst opgeslagen.';
const givenTunings = ['original', 'half', 'dropc', 'custom'];

function text(value) {
  return typeof value === 'string' ? value : '';
}

function numberText(value) {
  return typeof value === 'number' ? String(value) : '';
}

function typedNumbers() {
  return Object.fromEntries(numbers.map((number) => [number.id, $(number.id).value]));
}

// The song's fields, its look and its lyrics with their ranges on the
// screen; `state` keeps what the fields do not show.
function fill(song, { state, lyricEditor }) {
  const s = song || {};
  $('songEditorTitle').textContent = song ? s.title : newSongTitle;
  $('songTitle').value = text(s.title);
  $('songArtist').value = text(s.artist);
  $('songActive').checked = song ? s.active !== false : true;
  $('songKey').value = text(s.key);
  $('songTimeSignature').value = text(s.time_signature);
  $('songChords').value = text(s.chords);
  $('songNotes').value = text(s.notes);
  for (const number of numbers) $(number.id).value = numberText(s[number.key]);
  const meta = song ? metadata(song) : {};
  $('songTuning').value = givenTunings.includes(meta.tuning) ? meta.tuning : '';
  $('songCustomTuning').value = meta.tuning === 'custom' ? text(meta.tuningLabel) : '';
  state.colors = { bass: song ? colorChoice(song, 'bass') : 'auto', guitar: song ? colorChoice(song, 'guitar') : 'none' };
  state.instrument = currentInstrument();
  $('songColorInstrument').value = state.instrument;
  state.lyrics = text(s.lyrics);
  state.ranges = song ? ranges(song, state.lyrics) : [];
  if (lyricEditor) lyricEditor.set(state.lyrics, state.ranges);
  renderColorChoice(state);
  renderGuitarBox(song);
}

// The song as the fields now describe it, on the one it was loaded from.
function draftSong({ state, lyricEditor }) {
  const base = state.song ? jsonCopy(state.song) : {};
  const typed = lyricEditor ? lyricEditor.read() : { text: state.lyrics, ranges: state.ranges };
  const song = Object.assign(base, readNumbers(typedNumbers()).values, {
    id: state.song ? state.song.id : crypto.randomUUID(),
    title: $('songTitle').value.trim(),
    artist: $('songArtist').value.trim(),
    active: $('songActive').checked,
    key: $('songKey').value.trim(),
    time_signature: $('songTimeSignature').value.trim(),
    lyrics: typed.text,
    chords: $('songChords').value,
    notes: $('songNotes').value,
    presets: Array.isArray(base.presets) ? base.presets : [],
    source_fields: base.source_fields && typeof base.source_fields === 'object' ? base.source_fields : {},
  });
  return saveMetadata(song, $('songTuning').value, typed.ranges, state.colors.bass, collapse($('songCustomTuning').value), state.colors.guitar);
}

// `library` gives the screen's callbacks and state; `changed` runs after a
// song was loaded, for the parts of the screen that show it.
export function createSongEditor(library, changed) {
  const { state, lyricEditor } = library;

  function load(song) {
    state.song = song ? jsonCopy(song) : null;
    state.heads = song ? library.headsOf(song.id) : [];
    state.pending = null;
    fill(state.song, { state, lyricEditor });
    library.result('');
    const samples = window.DivadiSamples;
    if (samples && typeof samples.load === 'function') samples.load(state.song);
    changed();
  }

  function editSong(id) {
    const song = library.songById(id);
    if (song) load(song);
  }

  function newSong() {
    load(null);
  }

  function newSongInEditor() {
    newSong();
    $('songTitle').focus();
  }

  async function saveSong() {
    const wrong = draftProblem($('songTuning').value, $('songCustomTuning').value, typedNumbers());
    if (wrong) return library.result(wrong);
    let song;
    try {
      song = draftSong({ state, lyricEditor });
      const samples = window.DivadiSamples;
      if (samples && typeof samples.save === 'function') song = (await samples.save(song)) || song;
    } catch (error) {
      return library.result(messageOf(error));
    }
    const reply = await library.action('song/edit', { song, heads: state.heads });
    if (!reply) return library.result(library.noticeText());
    state.song = jsonCopy(library.songById(song.id) || song);
    state.heads = library.headsOf(song.id);
    $('songEditorTitle').textContent = state.song.title;
    library.finder.choose(song.id);
    library.result(saved);
  }

  return { load, editSong, newSong, newSongInEditor, saveSong };
}
