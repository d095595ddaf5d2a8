// Whose colours count when a caller names no instrument: the song colours'
// choice for this device's member, kept by song-colors.js.

export function currentInstrument(instrument) {
  if (instrument === 'bass' || instrument === 'guitar') return instrument;
  const colors = window.DivadiSongColors;
  const chosen = colors && typeof colors.instrument === 'function' ? colors.instrument() : '';
  return chosen === 'guitar' ? 'guitar' : 'bass';
}
