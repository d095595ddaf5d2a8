// The setlist preferences a new profile starts from when the page's own
// may not seed it.

import { themes } from '../presentation/tunings-colors.js';

export function defaultPreferences() {
  return {
    titleColors: true,
    listFont: 14,
    lyricFont: 20,
    showChords: false,
    theme: { choice: 'dark', custom: { ...themes.dark } },
  };
}

export function setlistData(preferences) {
  return { preferences: { setlist: preferences } };
}
