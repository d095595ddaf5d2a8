// The song editor's rules without page elements: the number fields and
// their ranges, the checks before a save, and the delete question.

import { characters, collapse } from '../presentation/song-fields.js';
import { maxTuningLabel } from '../presentation/tunings-colors.js';

const texts = {
  customEmpty: 'Vul je eigen stemming in.',
  customLong: 'Gebruik maximaal 48 tekens voor de stemming.',
  check: 'Controleer ',
  keep: 'Andere nummers, pauzes en MIDI-presets blijven bewaard.',
};

// The number fields: song key, label shown (and named in the check text),
// least and most value, and what an empty field means.
export const numbers = [
  { id: 'songBpm', key: 'bpm', label: 'Tempo (BPM)', least: 1, most: 400, empty: null },
  { id: 'songDuration', key: 'duration_seconds', label: 'Duur (seconden)', least: 0, most: 10800, empty: null },
  { id: 'songScrollPreRoll', key: 'auto_scroll_pre_roll_seconds', label: 'Wachttijd voor meescrollen (seconden)', least: 0, most: 600, empty: 0 },
  { id: 'songScrollDuration', key: 'auto_scroll_duration_seconds', label: 'Scrollduur (seconden)', least: 1, most: 10800, empty: null },
];

// `typed` maps each field's id to its text: the values as the song takes
// them, or the label of the first field that is wrong.
export function readNumbers(typed) {
  const values = {};
  for (const number of numbers) {
    const text = String(typed[number.id] || '').trim();
    if (text === '') {
      values[number.key] = number.empty;
      continue;
    }
    const value = /^\d+$/.test(text) ? Number(text) : NaN;
    if (!(value >= number.least && value <= number.most)) return { wrong: number.label };
    values[number.key] = value;
  }
  return { values };
}

// Why the draft cannot be saved, or '' when it can.
export function draftProblem(tuning, customLabel, typed) {
  if (tuning === 'custom') {
    const label = collapse(customLabel);
    if (!label) return texts.customEmpty;
    if (characters(label) > maxTuningLabel) return texts.customLong;
  }
  const read = readNumbers(typed);
  return read.wrong ? texts.check + read.wrong : '';
}

function quoted(name) {
  return '“' + name + '”';
}

// The question before a delete, naming the sets the song leaves.
export function deleteQuestion(preview) {
  const sets = preview.sets && typeof preview.sets === 'object' ? Object.values(preview.sets) : [];
  const where = sets.length
    ? 'Het verdwijnt ook uit ' + sets.map((set) => quoted(set.name) + ' (' + set.occurrences + '×)').join(', ') + '. '
    : '';
  return 'Nummer ' + quoted(preview.title) + ' uit de bibliotheek verwijderen? ' + where + texts.keep;
}
