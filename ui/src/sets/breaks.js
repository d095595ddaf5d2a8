// The pauses and blocks of the draft: adding a pause at a chosen place,
// and the editor of one break's text and length.
import { $, button, el } from '../lib/dom.js';
import { editorField } from './fields.js';
import { editedBreak, newPause, pausePlaces, texts } from './set-rules.js';

function numberField(id, text, props) {
  return editorField(text, el('input', { id, type: 'number', min: '0', step: '1', ...props }));
}

export function breakEditorFields() {
  return el('fieldset', { id: 'breakEditor', className: 'break-editor hidden' }, [
    el('legend', { id: 'breakEditorTitle' }),
    editorField('Tekst', el('input', { id: 'breakName', type: 'text', maxLength: 80 })),
    numberField('breakMinutes', 'Minuten', { max: '180' }),
    numberField('breakSeconds', 'Seconden', { max: '59' }),
    el('div', { className: 'confirm-row' }, [
      button('applyBreak', 'TOEPASSEN', { className: 'wide-button' }),
      button('cancelBreak', 'ANNULEREN', { className: 'wide-button secondary' }),
    ]),
  ]);
}

export function pauseFields() {
  return el('fieldset', { className: 'pause-adder' }, [
    el('legend', { textContent: 'Pauze toevoegen' }),
    editorField('Naam', el('input', { id: 'pauseName', type: 'text', maxLength: 80, value: 'Pauze' })),
    numberField('pauseMinutes', 'Minuten', { max: '180', step: '0.5', value: '15' }),
    editorField('Plaats', el('select', { id: 'pausePosition' })),
    button('addPause', 'PAUZE TOEVOEGEN', { className: 'wide-button' }),
  ]);
}

// `editor.editing` is the index of the break in the editor, or null.
export function breakEditor({ editor, titleOf, setResult, changed }) {
  // The chosen place of the next pause, kept across redraws.
  let place = 0;

  function open(index) {
    const entry = editor.breaks[index];
    editor.editing = index;
    const seconds = entry.duration_seconds || 0;
    $('breakEditorTitle').textContent = entry.kind === 'pause' ? 'Pauze bewerken' : 'Blok bewerken';
    $('breakName').value = entry.name || '';
    $('breakMinutes').value = String(Math.floor(seconds / 60));
    $('breakSeconds').value = String(seconds % 60);
    $('breakEditor').classList.remove('hidden');
    $('breakName').focus();
  }

  function close() {
    editor.editing = null;
    $('breakEditor').classList.add('hidden');
  }

  function apply() {
    const entry = editor.breaks[editor.editing];
    if (!entry) return close();
    const edited = editedBreak($('breakName').value, $('breakMinutes').value, $('breakSeconds').value);
    if (!edited) return setResult(texts.badBreak);
    Object.assign(entry, edited);
    close();
    changed();
    setResult(texts.breakChanged);
  }

  function addPause() {
    const pause = newPause($('pauseName').value, $('pauseMinutes').value, $('pausePosition').value, editor);
    if (!pause) return setResult(texts.badPause);
    editor.breaks.push(pause);
    changed();
    setResult(texts.pauseAdded);
  }

  function drawPlaces() {
    const select = $('pausePosition');
    select.replaceChildren(...pausePlaces(editor.songs, titleOf).map(([value, text]) => new Option(text, value)));
    place = Math.min(place, editor.songs.length);
    select.value = String(place);
  }

  $('pausePosition').addEventListener('change', (event) => {
    place = Number(event.target.value);
  });
  $('addPause').addEventListener('click', addPause);
  $('applyBreak').addEventListener('click', apply);
  $('cancelBreak').addEventListener('click', close);

  return { open, close, drawPlaces };
}
