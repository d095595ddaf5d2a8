// The band's fixed members (the same names everywhere the app names a
// member) with what each is shown by default: `info` the information mode
// ("none", "guitar" or "bass"), `guitar` the guitar mode ("switch" or
// "drop"). No page elements here.

const roster = [
  { name: 'Anna', info: 'bass', guitar: 'switch' },
  { name: 'Bram', info: 'guitar', guitar: 'switch' },
  { name: 'Femke', info: 'none', guitar: 'switch' },
  { name: 'Joris', info: 'guitar', guitar: 'drop' },
  { name: 'Sanne', info: 'none', guitar: 'switch' },
];

export const memberNames = roster.map((entry) => entry.name);

function entryOf(name) {
  const wanted = typeof name === 'string' ? name.trim().toLowerCase() : '';
  if (!wanted) return null;
  return roster.find((entry) => entry.name.toLowerCase() === wanted) || null;
}

// The roster's spelling of a name, or '' for someone not in the band.
export function normalizeMember(name) {
  const entry = entryOf(name);
  return entry ? entry.name : '';
}

export function defaultInfoMode(name) {
  const entry = entryOf(name);
  return entry ? entry.info : 'none';
}

export function defaultGuitarMode(name) {
  const entry = entryOf(name);
  return entry ? entry.guitar : 'switch';
}

export function defaultInstrument(name) {
  return defaultInfoMode(name) === 'guitar' ? 'guitar' : 'bass';
}

// The one member whose name is a word of a device name, or ''. Older
// devices named themselves after their player.
export function memberInDeviceName(name) {
  if (typeof name !== 'string') return '';
  const words = name.toLowerCase().split(/[^a-zö-]+/);
  const found = roster.filter((entry) => words.includes(entry.name.toLowerCase()));
  return found.length === 1 ? found[0].name : '';
}
