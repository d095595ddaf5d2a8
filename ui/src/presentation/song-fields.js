// How a song looks, read from and written into the song's own source
// fields so that it travels with the song: its tuning, the colour of its
// title per instrument, its guitar set-up and its meta line. `which` is the
// instrument whose colours count, "bass" or "guitar". No page elements here.

import { normalizeMember } from './members.js';
import { autoColors, importColors, maxTuningLabel, titleColors, tuningLabels, unknownColor } from './tunings-colors.js';

export const FIELD = 'divadi.presentation.v1';
const GUITAR_FIELD = 'divadi.guitar.v1';
const maxGuitarLabel = 240;
export const maxRanges = 256;
export const separator = ' · ';

const texts = {
  tooManyRanges: 'Gebruik maximaal 256 gekleurde zangdelen per nummer.',
  intro: 'Intro-opname · geen live gitaarpartij',
};

const own = (object, key) => Object.prototype.hasOwnProperty.call(object, key);

function jsonObject(text) {
  if (typeof text !== 'string') return {};
  try {
    const value = JSON.parse(text);
    return value && typeof value === 'object' && !Array.isArray(value) ? value : {};
  } catch {
    return {};
  }
}

function sourceField(song, key) {
  const fields = song && song.source_fields;
  return fields && typeof fields === 'object' ? fields[key] : undefined;
}

export function metadata(song) {
  return jsonObject(sourceField(song, FIELD));
}

export function guitarSetup(song) {
  return jsonObject(sourceField(song, GUITAR_FIELD));
}

export function collapse(text) {
  return typeof text === 'string' ? text.replace(/\s+/g, ' ').trim() : '';
}

export function characters(text) {
  return Array.from(text).length;
}

function importedTuning(song) {
  const colour = jsonObject(sourceField(song, 'ui_fields')).Kleur;
  if (!Array.isArray(colour) || typeof colour[0] !== 'string') return '';
  return importColors[colour[0].toLowerCase()] || '';
}

// "original", "half", "dropc", "custom" (with a usable label) or "".
// A tuning of the song's own decides, even an unknown one; only without
// one does an imported colour count.
export function tuningKey(song) {
  const meta = metadata(song);
  if (!own(meta, 'tuning')) return importedTuning(song);
  if (meta.tuning === 'custom') {
    const length = characters(collapse(meta.tuningLabel));
    return length >= 1 && length <= maxTuningLabel ? 'custom' : '';
  }
  return own(tuningLabels, meta.tuning) ? meta.tuning : '';
}

// The tuning with its label; the key doubles as the style sheet's key.
export function tuning(song) {
  const key = tuningKey(song);
  const label = key === 'custom' ? collapse(metadata(song).tuningLabel) : tuningLabels[key] || '';
  return { key, label };
}

export function normalColor(which, value) {
  return titleColors[which].includes(value) ? value : unknownColor[which];
}

export function colorChoice(song, which) {
  const meta = metadata(song);
  return which === 'guitar' ? normalColor('guitar', meta.guitarTitleColor) : normalColor('bass', meta.titleColor);
}

// The colour the title shows: a palette name, "white" or "".
export function colorKey(song, which) {
  const choice = colorChoice(song, which);
  if (which === 'guitar') return choice === 'none' ? 'white' : choice;
  if (choice === 'auto') return autoColors[tuningKey(song)] || '';
  return choice === 'none' ? '' : choice;
}

function flat(text) {
  return typeof text === 'string' ? text.replace(/[\r\n\t]+/g, ' ') : '';
}

export function guitarLabel(song) {
  const setup = guitarSetup(song);
  if (setup.intro === true) return texts.intro;
  if (typeof setup.instrument !== 'string' || !setup.instrument) return '';
  const named = typeof setup.member === 'string' ? setup.member.trim() : '';
  const name = normalizeMember(named) || named;
  const pedal = typeof setup.pedal === 'string' && setup.pedal ? 'Drop-pedaal: ' + setup.pedal : '';
  const parts = [name, setup.instrument, setup.tuning, pedal, setup.notes].map(flat).filter(Boolean);
  return Array.from(parts.join(separator)).slice(0, maxGuitarLabel).join('');
}

function present(value) {
  return typeof value === 'string' ? value.trim() : '';
}

// The meta line as plain text and the label shown bold after it: the
// guitar set-up for a guitarist who has one, else the tuning.
export function metaLine(song, which) {
  const parts = [present(song.artist), present(song.key), typeof song.bpm === 'number' ? song.bpm + ' BPM' : '', present(song.time_signature)];
  const guitar = which === 'guitar' ? guitarLabel(song) : '';
  return { line: parts.filter(Boolean).join(separator), label: guitar || tuning(song).label };
}

// Names a text, so that ranges made for one text are not shown over
// another: length, FNV-1a and a times-33 hash over the UTF-16 code units.
export function textKey(text) {
  let fnv = 2166136261;
  let times33 = 5381;
  for (let i = 0; i < text.length; i += 1) {
    const unit = text.charCodeAt(i);
    fnv = Math.imul((fnv ^ unit) >>> 0, 16777619) >>> 0;
    times33 = ((Math.imul(times33, 33) >>> 0) ^ unit) >>> 0;
  }
  return text.length + ':' + fnv.toString(16) + ':' + times33.toString(16);
}

const givenTunings = ['original', 'half', 'dropc', 'custom'];

// Writes the look into `song.source_fields`; what else the record held
// stays. No given tuning leaves the member out, so that an imported colour
// still stands for the tuning.
export function saveMetadata(song, tuningChoice, list, bassColor, customLabel, guitarColor) {
  const colours = Array.isArray(list) ? list : [];
  if (colours.length > maxRanges) throw new Error(texts.tooManyRanges);
  const meta = { ...metadata(song) };
  if (givenTunings.includes(tuningChoice)) meta.tuning = tuningChoice;
  else delete meta.tuning;
  if (tuningChoice === 'custom') meta.tuningLabel = collapse(customLabel);
  else delete meta.tuningLabel;
  meta.titleColor = normalColor('bass', bassColor);
  meta.guitarTitleColor = normalColor('guitar', guitarColor);
  meta.lyricColors = colours.map(({ start, end, color }) => ({ start, end, color }));
  meta.lyricColorsFor = textKey(typeof song.lyrics === 'string' ? song.lyrics : '');
  const fields = { ...(song.source_fields && typeof song.source_fields === 'object' ? song.source_fields : {}) };
  fields[FIELD] = JSON.stringify(meta);
  song.source_fields = fields;
  return song;
}
