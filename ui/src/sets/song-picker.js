// The pickers of the set editor: the song to add (every song by title in
// Dutch order) and the set to edit ("Nieuwe zezododa" first). Both are
// filled again only when a title or name changed.
import { $, button, el } from '../lib/dom.js';
import { editorField } from './fields.js';
import { limits, setsByName, songsByTitle, texts } from './set-rules.js';

export function songAdderFields() {
  return el('fieldset', { className: 'song-adder' }, [
    el('legend', { textContent: 'Nummer toevoegen' }),
    editorField('Nummer', el('select', { id: 'setAddSong' })),
    button('addSetSong', 'NUMMER TOEVOEGEN', { className: 'wide-button' }),
  ]);
}

export function songPicker({ editor, read, setResult, changed }) {
  let pickerKey = '';
  let pickerView = null;

  // The same state view holds the same songs and sets.
  function render() {
    const d = read() || {};
    if (d === pickerView) return;
    pickerView = d;
    const songs = songsByTitle(d.songs || []);
    const sets = setsByName(d.sets || []);
    const key = JSON.stringify([songs.map((song) => [song.id, song.title]), sets.map((set) => [set.id, set.name])]);
    if (key === pickerKey) return;
    pickerKey = key;
    const songChoice = $('setAddSong');
    const chosen = songChoice.value;
    songChoice.replaceChildren(...songs.map((song) => new Option(song.title, song.id)));
    if (chosen) songChoice.value = chosen;
    const setChoice = $('setEditorSelect');
    setChoice.replaceChildren(new Option(texts.newSet, ''), ...sets.map((set) => new Option(set.name, set.id)));
    setChoice.value = editor.id || '';
  }

  function addSong() {
    const id = $('setAddSong').value;
    if (!id) return;
    if (editor.songs.length >= limits.songs) return setResult(texts.tooManySongs);
    editor.songs.push(id);
    changed();
  }

  $('addSetSong').addEventListener('click', addSong);
  return { render };
}
