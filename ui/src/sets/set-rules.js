// The rules of the set editor's draft: the limits, the rows in the order
// the list shows them, the labels of breaks and pause places, how removing
// or moving a song shifts the breaks and the timing positions, the checks
// of a new pause and an edited break, and the set a save sends.

import { jsonCopy } from '../lib/json-copy.js';

export const limits = { songs: 300, breaks: 128, pauseMinutes: 180, breakSeconds: 10800 };

// An unsaved set is planned under this id.
export const draftId = '00000000-0000-4000-8000-000000000001';

export const texts = {
  newSet: 'Nieuwe zezododa',
  missingRow: 'Nummer ontbreekt / conflict',
  missingChoice: 'nummer ontbreekt',
  afterLast: 'Na het laatste nummer',
  tooManySongs: 'Gebruik maximaal 300 nummers per zezododa',
  badPause: 'Vul een pauzenaam, geldige plaats en duur van 0 tot 180 minuten in.',
  pauseAdded: 'Pauze toegevoegd. Sla de zezododa op om dit te bewaren.',
  badBreak: 'Vul tekst en een duur van 0 tot 180 minuten in.',
  breakChanged: 'Pauze aangepast. Sla de zezododa op om de wijziging te bewaren en te delen.',
  saved: 'Zezododa opgeslagen.',
  deleted: 'Zezododa verwijderd. De nummers blijven in de bibliotheek.',
};

// A manual save makes a smart list a plain set.
const smartFields = ['divadi.smartlist.v1', 'divadi.smartlist.import_error'];

function pad(number) {
  return (number < 10 ? '0' : '') + number;
}

// Minutes may pass 59: a break is never an hour long in this notation.
export function minutesSeconds(total) {
  return Math.floor(total / 60) + ':' + pad(total % 60);
}

export function breakLabel(entry) {
  const seconds = entry.duration_seconds || 0;
  return (entry.kind === 'pause' ? 'Pauze: ' : 'Blok: ') + (entry.name || '') + (seconds ? ' · ' + minutesSeconds(seconds) : '');
}

// The list's rows: before each song the breaks standing before it, and
// after the last song those standing at the end.
export function draftRows(songs, breaks) {
  const rows = [];
  for (let position = 0; position <= songs.length; position += 1) {
    breaks.forEach((entry, index) => {
      if (entry.before_index === position) rows.push({ kind: 'break', entry, index });
    });
    if (position < songs.length) rows.push({ kind: 'song', id: songs[position], index: position });
  }
  return rows;
}

// The places a new pause can take: [value, text] pairs.
export function pausePlaces(songs, titleOf) {
  return [
    ...songs.map((id, index) => [String(index), 'Voor ' + (index + 1) + '. ' + (titleOf(id) || texts.missingChoice)]),
    [String(songs.length), texts.afterLast],
  ];
}

// `draft` holds `songs` and `breaks`, `positions` the timing's `linked`
// and `completed`; both change in place.
export function removeSong(draft, positions, index) {
  draft.songs.splice(index, 1);
  for (const entry of draft.breaks) {
    if (entry.before_index > index) entry.before_index -= 1;
  }
  const shift = (at) => (at > index ? at - 1 : at);
  positions.completed = positions.completed.filter((at) => at !== index).map(shift);
  // The link into the removed song and the link out of it both go.
  positions.linked = positions.linked.filter((at) => at !== index && at !== index + 1).map(shift);
}

// Swaps neighbours `a` and `a + 1`; the links stay with their places.
export function swapSongs(draft, positions, a) {
  const b = a + 1;
  if (a < 0 || b >= draft.songs.length) return;
  [draft.songs[a], draft.songs[b]] = [draft.songs[b], draft.songs[a]];
  positions.completed = positions.completed.map((at) => (at === a ? b : at === b ? a : at));
}

export function moveBreak(draft, index, by) {
  const entry = draft.breaks[index];
  const to = entry.before_index + by;
  if (to >= 0 && to <= draft.songs.length) entry.before_index = to;
}

function whole(text, high) {
  const trimmed = String(text).trim();
  const number = trimmed === '' ? NaN : Number(trimmed);
  return Number.isInteger(number) && number >= 0 && number <= high ? number : null;
}

// The typed name and length of a break, or null when one is wrong.
export function editedBreak(name, minutesText, secondsText) {
  const minutes = whole(minutesText, limits.pauseMinutes);
  const seconds = whole(secondsText, 59);
  const total = minutes === null || seconds === null ? null : minutes * 60 + seconds;
  if (!name.trim() || total === null || total > limits.breakSeconds) return null;
  return { name: name.trim(), duration_seconds: total };
}

// A new pause from its typed fields, or null when one is wrong or the set
// holds as many breaks as it may.
export function newPause(name, minutesText, positionText, draft) {
  const text = String(minutesText).trim();
  const minutes = text === '' ? NaN : Number(text);
  const position = Number(positionText);
  const fits = Number.isFinite(minutes) && minutes >= 0 && minutes <= limits.pauseMinutes;
  const placed = Number.isInteger(position) && position >= 0 && position <= draft.songs.length;
  if (!name.trim() || !fits || !placed || draft.breaks.length >= limits.breaks) return null;
  return { before_index: position, kind: 'pause', name: name.trim(), duration_seconds: Math.round(minutes * 60) };
}

function withoutSmartFields(fields) {
  const kept = { ...fields };
  for (const key of smartFields) delete kept[key];
  return kept;
}

// Every key of the loaded set, with the draft over it; a copy starts
// without the source's fields and id.
export function setToSave(loaded, draft, asCopy, id) {
  const base = jsonCopy(loaded) || {};
  const set = Object.assign(base, { id, name: draft.name, songs: draft.songs.slice(), breaks: jsonCopy(draft.breaks), timing: draft.timing });
  set.source_fields = asCopy ? {} : withoutSmartFields(base.source_fields);
  if (asCopy) set.source_id = null;
  return set;
}

export function deleteQuestion(name) {
  return 'Zezododa \u201c' + name + '\u201d verwijderen? De nummers, songteksten en presets blijven in de bibliotheek.';
}

function dutch(a, b) {
  return a.localeCompare(b, 'nl');
}

// The song picker's order: by title in Dutch, equal titles by id.
export function songsByTitle(songs) {
  return songs.slice().sort((a, b) => dutch(a.title || '', b.title || '') || dutch(a.id, b.id));
}

export function setsByName(sets) {
  return sets.slice().sort((a, b) => dutch(a.name || '', b.name || ''));
}
