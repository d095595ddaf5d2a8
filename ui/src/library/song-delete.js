// Deleting the edited song: first the library's preview of where the song
// is used, then the delete with that preview, only while the editor still
// holds that song.

import { $, messageOf } from '../lib/dom.js';
import { deleteQuestion } from './song-draft.js';

const deleted = 'Nummer verwijderd. Andere nummers, pauzes en MIDI-presets blijven bewaard.';

// `emptied` loads an empty editor after the delete.
export function createSongDelete(library, emptied) {
  const { state } = library;

  function renderQuestion() {
    const pending = state.pending;
    $('songDeleteQuestion').classList.toggle('hidden', !pending);
    $('songDeleteText').textContent = pending ? deleteQuestion(pending) : '';
  }

  function editing(id) {
    return Boolean(state.song) && state.song.id === id;
  }

  async function deleteSong() {
    if (!state.song) return;
    const id = state.song.id;
    let preview;
    try {
      preview = await library.api('song/delete_preview', { id });
    } catch (error) {
      return library.result(messageOf(error));
    }
    // The editor may have moved on to another song meanwhile.
    if (!editing(id) || !preview || preview.id !== id) return;
    state.pending = preview;
    renderQuestion();
    $('songDeleteConfirm').focus();
  }

  async function confirmDeleteSong() {
    const preview = state.pending;
    if (!preview || !editing(preview.id)) return;
    const reply = await library.action('song/delete', preview);
    state.pending = null;
    if (!reply) {
      renderQuestion();
      return library.result(library.noticeText());
    }
    emptied();
    library.result(deleted);
  }

  function cancelDeleteSong() {
    state.pending = null;
    renderQuestion();
  }

  return { renderQuestion, deleteSong, confirmDeleteSong, cancelDeleteSong };
}
