// The reader's font size and chords switch: kept in this browser, shown on
// the page, and offered to the member profile when the user changes them
// (not while a profile is applied).

import { $ } from '../lib/dom.js';
import { keep, preferenceEdit, stored } from '../presentation/local-store.js';
import { clampFont, fontRange, validFont } from './reader-rules.js';

const keys = { font: 'setlist.lyricFont', chords: 'setlist.showChords' };
const texts = { chordsOn: 'AKKOORDEN AAN', chordsOff: 'AKKOORDEN UIT', chordsOnCompact: '♯ AAN', chordsOffCompact: '♯ UIT' };

function storedFont() {
  const value = Number(stored(keys.font));
  return validFont(value) ? value : fontRange.start;
}

// `chordsChanged(byUser)` redraws the text for the new switch.
export function createReadingSettings(text, chordsChanged) {
  let font = storedFont();
  let chords = stored(keys.chords) === 'true';
  let applying = false;

  function preference(field, value) {
    if (!applying) preferenceEdit(field, value);
  }

  function applyFont() {
    text.style.fontSize = font + 'px';
  }

  function setFont(value, byUser) {
    const next = clampFont(value);
    if (!Number.isFinite(next)) return;
    const changed = next !== font;
    font = next;
    applyFont();
    keep(keys.font, String(font));
    if (changed && byUser) preference('lyricFont', font);
  }

  function chordLabels() {
    $('toggleChords').textContent = chords ? texts.chordsOn : texts.chordsOff;
    $('fullscreenChords').textContent = chords ? texts.chordsOnCompact : texts.chordsOffCompact;
    for (const id of ['toggleChords', 'fullscreenChords']) $(id).setAttribute('aria-pressed', chords ? 'true' : 'false');
  }

  function setChords(on, byUser) {
    const next = Boolean(on);
    if (next === chords) return;
    chords = next;
    keep(keys.chords, chords ? 'true' : 'false');
    chordsChanged(byUser);
    if (byUser) preference('showChords', chords);
  }

  function applyProfile(value) {
    const given = value || {};
    applying = true;
    try {
      if (validFont(given.lyricFont)) setFont(given.lyricFont, false);
      if (typeof given.showChords === 'boolean') setChords(given.showChords, false);
    } finally {
      applying = false;
    }
  }

  applyFont();
  chordLabels();
  return {
    get font() {
      return font;
    },
    get chords() {
      return chords;
    },
    setFont,
    setChords,
    chordLabels,
    applyProfile,
  };
}
