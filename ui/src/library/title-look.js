// How the edited song's title will look: the colour choice per instrument,
// the preview with the draft's tuning and colours, and the read-only guitar
// set-up.

import { $, el } from '../lib/dom.js';
import { guitarLabel, guitarSetup, saveMetadata } from '../presentation/song-fields.js';
import { markTitle } from '../presentation/title-marks.js';
import { colorNames, titleColors } from '../presentation/tunings-colors.js';
import { newSongTitle } from './editor-form.js';

const practice = 'Oefenen: ';

// The title as it will look, with the draft's tuning and colours.
export function renderPreview(state) {
  const preview = $('songTitlePreview');
  preview.textContent = $('songTitle').value.trim() || newSongTitle;
  const draft = saveMetadata({ source_fields: {} }, $('songTuning').value, [], state.colors.bass, $('songCustomTuning').value, state.colors.guitar);
  markTitle(preview, draft, state.instrument);
}

// On guitar, no colour is shown as white.
function colorName(which, name) {
  return which === 'guitar' && name === 'none' ? 'Wit' : colorNames[name];
}

export function renderColorChoice(state) {
  const which = state.instrument;
  const picker = $('songTitleColor');
  picker.replaceChildren(...titleColors[which].map((name) => new Option(colorName(which, name), name)));
  picker.value = state.colors[which];
  renderPreview(state);
}

export function renderGuitarBox(song) {
  const box = $('guitarSetupInfo');
  const setup = song ? guitarSetup(song) : {};
  const shown = (typeof setup.instrument === 'string' && setup.instrument !== '') || setup.intro === true;
  box.classList.toggle('hidden', !shown);
  if (!shown) {
    box.replaceChildren();
    return;
  }
  const lines = [el('span', { textContent: guitarLabel(song) })];
  if (typeof setup.practiceNotes === 'string' && setup.practiceNotes) {
    lines.push(el('span', { className: 'practice-notes', textContent: practice + setup.practiceNotes }));
  }
  box.replaceChildren(...lines);
}
