// The rules of a set's playing time as the page shows it: the timing
// fields and their check, the labels of the links between songs, the song
// lengths a plan depends on, and the texts of a planned time. The core
// does the arithmetic (`set/plan`).
export const maxSeconds = 10800;

export const texts = {
  badField: 'Gebruik hele seconden van 0 tot en met 10800',
  draftTime: 'Geplande speelduur: ',
  draftFailed: 'Planning niet beschikbaar: ',
  computing: 'Speelduur berekenen…',
  total: 'Speelduur: ',
  failed: 'Speelduur niet beschikbaar',
  missing: 'Ontbrekend nummer',
};

export const fields = [
  { key: 'default_song', id: 'timingDefaultSong', label: 'Standaardduur per nummer (seconden)' },
  { key: 'between_songs', id: 'timingBetweenSongs', label: 'Tijd tussen nummers (seconden)' },
  { key: 'between_linked', id: 'timingBetweenLinked', label: 'Tijd tussen doorlopende nummers (seconden)' },
];

function pad(number) {
  return (number < 10 ? '0' : '') + number;
}

// h:mm:ss from one hour on, else m:ss.
export function clock(total) {
  const seconds = Math.max(0, Math.floor(total));
  const hours = Math.floor(seconds / 3600);
  const minutes = Math.floor((seconds % 3600) / 60);
  const rest = pad(seconds % 60);
  return hours ? hours + ':' + pad(minutes) + ':' + rest : minutes + ':' + rest;
}

// "minstens" when some length is unknown (the real time can only be
// longer), "circa" when default lengths stood in.
export function describe(part) {
  const unknown = (part && part.unknown) || 0;
  const defaulted = (part && part.defaulted) || 0;
  const prefix = unknown ? 'minstens ' : defaulted ? 'circa ' : '';
  let text = prefix + clock((part && part.seconds) || 0);
  if (unknown) text += ' · ' + unknown + ' duur onbekend';
  if (defaulted) text += ' · ' + defaulted + ' met standaardduur';
  return text;
}

// An empty field counts as 0.
export function wholeSeconds(text) {
  const trimmed = String(text).trim();
  const number = trimmed === '' ? 0 : Number(trimmed);
  if (!Number.isInteger(number) || number < 0 || number > maxSeconds) throw new Error(texts.badField);
  return number;
}

// The timing to save from the fields' texts (by key) and the positions;
// throws the field message on a wrong value.
export function timingValue(typed, positions) {
  const timing = {};
  for (const field of fields) timing[field.key] = wholeSeconds(typed[field.key]);
  timing.linked = positions.linked.slice().sort((a, b) => a - b);
  timing.completed = positions.completed.slice();
  return timing;
}

// `index` is the later song's place: the song that follows its predecessor.
export function linkLabel(index, titleOf, songs) {
  const before = titleOf(songs[index - 1]) || texts.missing;
  const after = titleOf(songs[index]) || texts.missing;
  return index + ' → ' + (index + 1) + ': ' + before + ' / ' + after;
}

export function setLinked(positions, index, on) {
  const at = positions.linked.indexOf(index);
  if (on && at < 0) positions.linked.push(index);
  if (!on && at >= 0) positions.linked.splice(at, 1);
  positions.linked.sort((a, b) => a - b);
}

// Each id's length, null when unknown or the song is missing: a change of
// one asks for a new plan.
export function lengths(data, ids) {
  const byId = new Map((data.songs || []).map((song) => [song.id, song.duration_seconds === undefined ? null : song.duration_seconds]));
  return ids.map((id) => (byId.has(id) ? byId.get(id) : null));
}

export function activeSet(data) {
  return (data.sets || []).find((set) => set.id === data.active_set) || null;
}

// `from` is the 0-based index of the current song.
export function summaryDetail(reply, from) {
  return 'Vanaf ' + (from + 1) + ': ' + describe(reply.remaining) + ' · ' + 'Tot volgende set: ' + describe(reply.block);
}
