// How a song looks everywhere in the page, as `window.DivadiPresentation`:
// its tuning, the colour of its title, the coloured parts of its lyrics and
// its meta line, kept in the song's own source fields so that they travel
// with it; and the look of the app itself with the follow view.

import { buildPanel, watchPinch } from './presentation/appearance-panel.js';
import { applyLook, applyProfile, loadLook, profile } from './presentation/appearance.js';
import { followList } from './presentation/follow-view.js';
import { currentInstrument } from './presentation/instrument.js';
import { paint, ranges, rebase } from './presentation/lyric-ranges.js';
import { FIELD, colorChoice, colorKey, guitarLabel, guitarSetup, metadata, saveMetadata, tuning, tuningKey } from './presentation/song-fields.js';
import { markTitle, renderLyrics, songMeta } from './presentation/title-marks.js';

let panelBuilt = false;

// The appearance panel is built once, and only on a page with both the
// settings and the song list.
function init() {
  loadLook();
  applyLook();
  const workspace = document.getElementById('settingsWorkspace');
  const list = document.getElementById('songs');
  if (workspace && list && !panelBuilt) {
    panelBuilt = true;
    buildPanel(workspace);
    watchPinch(list);
  }
  return { followList, profile, applyProfile };
}

window.DivadiPresentation = {
  FIELD,
  metadata,
  guitarSetup,
  guitarLabel,
  tuning,
  tuningKey,
  colorChoice: (song, instrument) => colorChoice(song, currentInstrument(instrument)),
  colorKey: (song, instrument) => colorKey(song, currentInstrument(instrument)),
  markTitle,
  songMeta,
  ranges,
  rebase,
  paint,
  renderLyrics,
  saveMetadata,
  init,
};
