// Whose colours the song titles show, as `window.DivadiSongColors`: per
// band member the bass scheme or the guitar scheme. The choice is kept per
// member in this browser; a member who only plays guitar always sees the
// guitar scheme.

import { el } from './lib/dom.js';
import { preferenceEdit, stored } from './presentation/local-store.js';
import { defaultGuitarMode, defaultInfoMode, defaultInstrument, memberInDeviceName, normalizeMember } from './presentation/members.js';

const storageKey = 'divadi.songColorInstrument.v1';
const unassigned = '_unassigned';
const instruments = ['bass', 'guitar'];
const texts = { label: 'Songkleuren', bass: 'Bas', guitar: 'Gitaar' };

let member = '';
// Choices that could not be stored live here until the page is reloaded.
let inMemory = null;
const mounted = [];

function readChoices() {
  if (inMemory) return inMemory;
  try {
    const choices = JSON.parse(stored(storageKey) || '{}');
    return choices && typeof choices === 'object' && !Array.isArray(choices) ? choices : {};
  } catch {
    return {};
  }
}

function writeChoices(choices) {
  try {
    window.localStorage.setItem(storageKey, JSON.stringify(choices));
    inMemory = null;
  } catch {
    inMemory = choices;
  }
}

function owner() {
  return member || unassigned;
}

function fixed() {
  return defaultInfoMode(member) === 'guitar';
}

function instrument() {
  if (fixed()) return 'guitar';
  const choice = readChoices()[owner()];
  return instruments.includes(choice) ? choice : defaultInstrument(member);
}

function hintText() {
  return fixed() ? 'Gitaarweergave voor ' + member + '. De baskleuren blijven apart bewaard.' : '';
}

function syncMounted() {
  for (const { select, hint } of mounted) {
    select.value = instrument();
    select.disabled = fixed();
    hint.textContent = hintText();
    hint.classList.toggle('hidden', !fixed());
  }
}

function changed() {
  syncMounted();
  window.dispatchEvent(new CustomEvent('divadi-song-colors-changed', { detail: { member, instrument: instrument() } }));
}

function store(value) {
  const choices = { ...readChoices() };
  if (instruments.includes(value)) choices[owner()] = value;
  else delete choices[owner()];
  writeChoices(choices);
}

// A change the user made: it also goes to the member's profile.
function setInstrument(value) {
  if (!instruments.includes(value) || fixed()) return;
  store(value);
  changed();
  preferenceEdit('colorMode', value, { owner: member });
}

function setMember(name) {
  const next = normalizeMember(name);
  if (next === member) return;
  member = next;
  changed();
}

// The device's name stands in for a member until one is set.
function legacyDeviceName(name) {
  if (member) return;
  const found = memberInDeviceName(name);
  if (found) setMember(found);
}

function profile() {
  return { colorMode: instrument() };
}

function applyProfile(value) {
  const mode = value && value.colorMode;
  store(instruments.includes(mode) ? mode : null);
  changed();
}

function mount(container, id) {
  if (!container || document.getElementById(id)) return;
  const select = el('select', { id }, instruments.map((value) => new Option(texts[value], value)));
  select.addEventListener('change', () => setInstrument(select.value));
  const hint = el('p', { className: 'section-hint' });
  container.append(el('label', { htmlFor: id, textContent: texts.label }), select, hint);
  mounted.push({ select, hint });
  syncMounted();
}

window.addEventListener('storage', (event) => {
  if (event.key === storageKey) changed();
});

window.DivadiSongColors = {
  instrument,
  setInstrument,
  setMember,
  legacyDeviceName,
  defaultInstrument,
  defaultInfoMode,
  defaultGuitarMode,
  normalizeMember,
  mount,
  profile,
  applyProfile,
};
