// The library workspace: find a song, edit the band's version of it with
// coloured lyrics, delete it after seeing where it is used, and import songs
// from text or JSON files. `initLibraryControls` builds it into the
// workspace and returns its render.

import { $ } from './lib/dom.js';
import { buildLibrary } from './library/editor-form.js';
import { createImport } from './library/import-files.js';
import { createSongDelete } from './library/song-delete.js';
import { createSongEditor } from './library/song-editor.js';
import { createFinder } from './library/song-finder.js';
import { renderColorChoice, renderPreview } from './library/title-look.js';

function createLyricEditor(workspace, state) {
  const editor = window.DivadiLyricEditor;
  if (!editor || typeof editor.create !== 'function') return null;
  return editor.create($('lyricEditor'), {
    onChange(text, ranges) {
      state.lyrics = text;
      state.ranges = ranges;
    },
    status: $('lyricStatus'),
    pickerButton: $('lyricPickerOpen'),
    pickerPanel: $('lyricPicker'),
    pickerHost: $('lyricWheel'),
    hexInput: $('lyricHex'),
    pickerClose: $('lyricPickerClose'),
    undoButton: $('lyricUndo'),
    redoButton: $('lyricRedo'),
    colorButtons: Array.from(workspace.querySelectorAll('.lyric-tools [data-lyric-color]')),
  });
}

// What the library's parts share: the shell's callbacks, the draft's state
// and the library as the last state view holds it.
function libraryOf(options, workspace) {
  const { read, api, action, isBusy } = options;
  const state = { song: null, heads: [], lyrics: '', ranges: [], instrument: 'bass', colors: { bass: 'auto', guitar: 'none' }, pending: null };
  const songs = () => {
    const view = read();
    return (view && view.songs) || [];
  };
  return {
    read,
    api,
    action,
    isBusy,
    state,
    songs,
    lyricEditor: createLyricEditor(workspace, state),
    songById: (id) => songs().find((song) => song.id === id) || null,
    headsOf(id) {
      const view = read();
      const heads = view && view.item_heads ? view.item_heads['song:' + id] : null;
      return Array.isArray(heads) ? heads.slice() : [];
    },
    result(text) {
      $('libraryResult').textContent = text;
    },
    noticeText() {
      const notice = $('notice');
      return notice ? notice.textContent : '';
    },
  };
}

// While the shell is busy nothing can be changed; the lyric tools follow
// the lyric editor's own read-only state.
function renderBusy(library, workspace) {
  const busy = library.isBusy();
  $('songEditor').querySelectorAll('input, select, textarea, button').forEach((control) => {
    if (!control.closest('.lyric-tools, .lyric-picker')) control.disabled = busy;
  });
  workspace.querySelectorAll('.library-finder input, .library-finder select, .library-finder button, #songImport input, #songImport button').forEach((control) => {
    control.disabled = busy;
  });
  $('songCustomTuning').disabled = busy || $('songTuning').value !== 'custom';
  $('songDelete').disabled = busy || !library.state.song;
  $('songEdit').disabled = busy || !$('songPicker').value;
  if (library.lyricEditor) library.lyricEditor.setReadOnly(busy);
}

window.initLibraryControls = function initLibraryControls(options) {
  const workspace = $('libraryWorkspace');
  if (!workspace) return { render() {} };
  buildLibrary(workspace);
  const library = libraryOf(options, workspace);
  const { state } = library;
  const busy = () => renderBusy(library, workspace);
  library.finder = createFinder(library);
  const remover = createSongDelete(library, () => editor.newSong());
  const editor = createSongEditor(library, () => {
    remover.renderQuestion();
    busy();
  });
  const { importSongFiles } = createImport(library);

  function render() {
    if (!library.read()) return;
    library.finder.renderPicker();
    library.finder.renderTuningChoices();
    busy();
  }

  const on = (id, type, handler) => $(id).addEventListener(type, handler);
  on('songSearch', 'input', library.finder.renderPicker);
  on('songPicker', 'change', () => {
    library.finder.picked();
    busy();
  });
  on('songEdit', 'click', () => editor.editSong($('songPicker').value));
  on('songNew', 'click', editor.newSongInEditor);
  on('songTitle', 'input', () => renderPreview(state));
  on('songTuning', 'change', () => {
    renderPreview(state);
    busy();
  });
  on('songCustomTuning', 'input', () => renderPreview(state));
  on('songColorInstrument', 'change', () => {
    state.instrument = $('songColorInstrument').value === 'guitar' ? 'guitar' : 'bass';
    renderColorChoice(state);
  });
  on('songTitleColor', 'change', () => {
    state.colors[state.instrument] = $('songTitleColor').value;
    renderPreview(state);
  });
  on('songSave', 'click', editor.saveSong);
  on('songDelete', 'click', remover.deleteSong);
  on('songDeleteConfirm', 'click', remover.confirmDeleteSong);
  on('songDeleteCancel', 'click', remover.cancelDeleteSong);
  on('songImportStart', 'click', () => importSongFiles($('songImportFiles').files));

  editor.newSong();

  return {
    render,
    editSong: editor.editSong,
    newSong: editor.newSong,
    newSongInEditor: editor.newSongInEditor,
    saveSong: editor.saveSong,
    deleteSong: remover.deleteSong,
    confirmDeleteSong: remover.confirmDeleteSong,
    cancelDeleteSong: remover.cancelDeleteSong,
    importSongFiles,
  };
};
