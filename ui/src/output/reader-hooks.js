// The reader's MIDI buttons: "▶ MIDI" beside the lyrics prepares the cues
// for confirmation like the cue bar; in full screen it sends at once.

import { $, button } from '../lib/dom.js';
import { cueButton } from './long-press.js';

// Made here when the page has none yet.
export function addReaderButtons() {
  for (const [id, host] of [['lyricsSendCues', 'lyricsControls'], ['fullscreenSendCues', 'fullscreenControls']]) {
    if (!$(id) && $(host)) $(host).append(button(id, '▶ MIDI', { data: { control: '' } }));
  }
}

export function wireReaderButtons(sending, openMenu) {
  cueButton('lyricsSendCues', () => sending.prepare(), openMenu);
  cueButton('fullscreenSendCues', sending.playDirect, openMenu);
}
