// The song editor's sample choice: the song's linked sample, none, or any
// catalogue entry, with the file it plays shown below.

import { $, el, field, fill } from '../lib/dom.js';
import { defaultFolder, entryOf, fieldsWithChoice, sampleField, sampleOf, texts } from './rules.js';

export function createSampleChoice(catalogue) {
  let editing = null;

  function showFile() {
    const select = $('songSample');
    if (!select) return;
    const entry = select.value === 'auto' ? sampleOf(editing && { ...editing, source_fields: {} }, catalogue()) : entryOf(catalogue(), select.value);
    $('songSampleFile').textContent = entry ? 'Samplebestand: ' + (entry.folder || defaultFolder) + '/' + entry.file : '';
  }

  // Made on first use, above the editor's save row.
  function editorField() {
    if ($('songSample')) return $('songSample');
    const save = $('songSave');
    const row = save && save.closest('.button-row');
    if (!row) return null;
    const select = el('select', { id: 'songSample' });
    fill(select, [['auto', texts.auto], ['', texts.none], ...catalogue().map((entry) => [entry.file, entry.label])]);
    select.addEventListener('change', showFile);
    row.before(field('Sample', select), el('p', { id: 'songSampleFile', className: 'section-status' }));
    return select;
  }

  function load(song) {
    const select = editorField();
    if (!select) return;
    editing = song;
    const fields = (song && song.source_fields) || {};
    let value = 'auto';
    if (Object.prototype.hasOwnProperty.call(fields, sampleField)) {
      const entry = sampleOf(song, catalogue());
      value = entry ? entry.file : '';
    }
    select.value = value;
    showFile();
  }

  // Takes a song (or its source fields) and gives it back with the
  // sample entry set or removed.
  function save(value) {
    const select = $('songSample');
    const isSong = value && typeof value === 'object' && value.source_fields && typeof value.source_fields === 'object';
    const fields = { ...(isSong ? value.source_fields : value || {}) };
    const next = select ? fieldsWithChoice(fields, select.value, catalogue()) : fields;
    return isSong ? { ...value, source_fields: next } : next;
  }

  return { load, save };
}
