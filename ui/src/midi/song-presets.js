// The presets linked to each song: the song choice (the current song until
// the user picks one), the ordered list, whose every change is saved at
// once, and the choice of the song's pinned presets for their preview.
import { $, button, el, field, fill, orderedList, setText } from '../lib/dom.js';
import { isPinned, linkedLabel } from './preset-rules.js';

export function songPresetFields() {
  return [
    el('h4', { textContent: 'Presets per nummer' }),
    field('Nummer', el('select', { id: 'midiSong' })),
    el('ol', { id: 'songPresetList', className: 'ordered-list' }),
    field('Preset koppelen', el('select', { id: 'songPresetChoice' })),
    el('div', { className: 'button-row' }, [button('songPresetAdd', 'KOPPELEN')]),
  ];
}

// `renderAll` draws the whole screen again after another song is chosen.
export function songPresets({ library, action, isBusy, renderAll }) {
  let listKey = '';

  function chosenSong() {
    return library.song($('midiSong').value);
  }

  async function setSongPresets(list) {
    const song = chosenSong();
    if (!song) return;
    await action('song/presets', { id: song.id, presets: list, heads: library.heads('song', song.id) });
    setText('midiResult', $('notice').textContent);
  }

  function renderChoices(presetChoices) {
    fill($('songPresetChoice'), presetChoices);
    fill($('midiSong'), library.songs().map((song) => [song.id, song.title]));
    if (!$('midiSong').dataset.touched && library.view().current) $('midiSong').value = library.view().current;
  }

  // `choicesKey` changes whenever preset names do, so labels follow them.
  function render(choicesKey) {
    const song = chosenSong();
    const ids = song ? song.presets || [] : [];
    const key = JSON.stringify([ids, choicesKey, isBusy()]);
    if (key === listKey) return;
    listKey = key;
    orderedList($('songPresetList'), ids, (id) => linkedLabel(library.presets(), id), setSongPresets, isBusy());
    const pinned = ids.map(library.preset).filter(isPinned);
    fill($('pinnedChoice'), pinned.map((preset) => [preset.id, preset.name]));
  }

  $('midiSong').addEventListener('change', (event) => {
    event.target.dataset.touched = 'true';
    renderAll();
  });
  $('songPresetAdd').addEventListener('click', () => {
    const song = chosenSong();
    const id = $('songPresetChoice').value;
    if (song && id) setSongPresets((song.presets || []).concat([id]));
  });

  return { chosenSong, renderChoices, render };
}
