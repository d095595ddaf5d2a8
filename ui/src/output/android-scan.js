// A Bluetooth scan asks the Android app for its MIDI permission first; the
// app answers with a `show-midi-access` event carrying the request's id.

import { androidHost } from '../lib/android-host.js';
import { texts } from './android-route.js';

const scanMs = 60000;

export function scan(say, found) {
  const host = androidHost();
  if (!host || typeof host.requestMidiScan !== 'function') {
    say(texts.openApp);
    return;
  }
  const id = crypto.randomUUID();
  let timer = null;
  const answer = (event) => {
    const detail = event.detail || {};
    if (detail.id !== id) return;
    window.removeEventListener('show-midi-access', answer);
    clearTimeout(timer);
    if (detail.error) say(String(detail.error));
    else if (!detail.granted) say(texts.refused);
    else found();
  };
  window.addEventListener('show-midi-access', answer);
  timer = setTimeout(() => {
    window.removeEventListener('show-midi-access', answer);
    say(texts.timeout);
  }, scanMs);
  host.requestMidiScan(id);
}
