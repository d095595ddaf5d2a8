// The library workspace's elements: the song finder, the song editor with
// its lyric tools, and the import section.

import { button, check, el, field } from '../lib/dom.js';
import { lyricSwatches, maxTuningLabel, tuningChoices } from '../presentation/tunings-colors.js';
import { numbers } from './song-draft.js';

export const newSongTitle = 'Nieuw nummer';

function textInput(id, limit, extra) {
  return el('input', { type: 'text', id, maxLength: limit, autocomplete: 'off', ...extra });
}

function select(id, entries) {
  return el('select', { id }, entries.map(([value, text]) => new Option(text, value)));
}

function buildFinder() {
  return el('section', { className: 'library-finder' }, [
    field('Zoeken', textInput('songSearch', 80, { type: 'search' })),
    field('Nummer', el('select', { id: 'songPicker' })),
    el('div', { className: 'button-row' }, [button('songEdit', 'BEWERKEN'), button('songNew', 'NIEUW NUMMER')]),
  ]);
}

function swatch({ color, label, className }) {
  return el('button', { type: 'button', className: 'small-button lyric-swatch ' + className, textContent: label, data: { lyricColor: color } });
}

function buildLyricTools() {
  const tools = el('div', { className: 'lyric-tools' }, [
    button('lyricUndo', '↶ ONGEDAAN'),
    button('lyricRedo', '↷ OPNIEUW'),
    ...lyricSwatches.map(swatch),
    button('lyricPickerOpen', 'KLEUR…'),
  ]);
  const picker = el('div', { id: 'lyricPicker', className: 'lyric-picker hidden' }, [
    el('div', { id: 'lyricWheel', className: 'lyric-wheel' }),
    field('Exacte kleur', textInput('lyricHex', 7, { placeholder: lyricSwatches[0].color, spellcheck: false })),
    button('lyricPickerClose', 'SLUIT'),
  ]);
  return [
    el('label', { htmlFor: 'lyricEditor', textContent: 'Songtekst' }),
    tools,
    picker,
    el('div', { id: 'lyricEditor', className: 'lyric-editor-host' }),
    el('p', { id: 'lyricStatus', className: 'section-status', role: 'status' }),
  ];
}

function buildDeleteQuestion() {
  return el('div', { id: 'songDeleteQuestion', className: 'delete-question hidden', role: 'alertdialog' }, [
    el('p', { id: 'songDeleteText' }),
    el('div', { className: 'button-row' }, [
      button('songDeleteConfirm', 'VERWIJDEREN', { className: 'small-button danger' }),
      button('songDeleteCancel', 'ANNULEREN'),
    ]),
  ]);
}

function buildEditor() {
  return el('section', { id: 'songEditor', className: 'song-editor' }, [
    el('h3', { id: 'songEditorTitle', textContent: newSongTitle }),
    field('Titel', textInput('songTitle', 80)),
    field('Artiest', textInput('songArtist', 120)),
    check('songActive', 'Actief'),
    field('Toonsoort', textInput('songKey', 24)),
    field('Stemming', select('songTuning', tuningChoices)),
    field('Eigen stemming', textInput('songCustomTuning', maxTuningLabel, { placeholder: 'bijv. Open G' })),
    el('datalist', { id: 'songCustomTuningChoices' }),
    field('Titelkleur voor', select('songColorInstrument', [['bass', 'Bas'], ['guitar', 'Gitaar']])),
    field('Titelkleur', el('select', { id: 'songTitleColor' })),
    el('p', { id: 'songTitlePreview', className: 'title-preview' }),
    el('p', { id: 'guitarSetupInfo', className: 'guitar-setup hidden' }),
    ...numbers.map((number) => field(number.label, textInput(number.id, 6, { inputMode: 'numeric' }))),
    field('Maatsoort', textInput('songTimeSignature', 24)),
    ...buildLyricTools(),
    field('Akkoorden', el('textarea', { id: 'songChords', rows: 4, spellcheck: false })),
    field('Notities', el('textarea', { id: 'songNotes', rows: 3 })),
    el('div', { className: 'button-row' }, [
      button('songSave', 'OPSLAAN', { className: 'wide-button' }),
      button('songDelete', 'VERWIJDEREN', { className: 'small-button danger' }),
    ]),
    buildDeleteQuestion(),
    el('p', { id: 'libraryResult', className: 'section-status', role: 'status' }),
  ]);
}

function buildImport() {
  return el('details', { id: 'songImport', className: 'settings-section' }, [
    el('summary', { textContent: 'Nummers importeren' }),
    el('p', {
      className: 'section-hint',
      textContent: 'Een .txt-bestand wordt één nummer met de bestandsnaam als titel. Een .json-bestand bevat een lijst met nummers met de velden title, artist en lyrics. Een nummer met precies dezelfde titel wordt bijgewerkt.',
    }),
    field('Bestanden', el('input', { type: 'file', id: 'songImportFiles', accept: '.txt,.json', multiple: true })),
    button('songImportStart', 'IMPORTEREN', { className: 'wide-button' }),
  ]);
}

export function buildLibrary(workspace) {
  workspace.append(buildFinder(), buildEditor(), buildImport());
  // `list` is an attribute only: the property cannot be set.
  document.getElementById('songCustomTuning').setAttribute('list', 'songCustomTuningChoices');
}
