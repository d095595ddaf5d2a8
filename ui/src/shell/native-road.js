// `api`, the one road to the native side. A request carries the activity
// watch's epoch from the moment it was asked: one that straddles a sleep is
// refused, with a text for the moment it happened, and never repeated.

import { androidHost } from '../lib/android-host.js';
import { invoke } from './native-bridge.js';
import { needsLanAccess, needsMidiDiscovery } from './road-rules.js';

const texts = {
  asleep: 'App gepauzeerd na zes uur; tik om verder te gaan.',
  expired: 'De opdracht is vervallen doordat de app pauzeerde. Voer de handeling opnieuw uit.',
  paused: 'De app pauzeerde tijdens de opdracht. Open de app opnieuw en controleer de huidige stand.',
  lanRefused: 'Sta lokale netwerktoegang toe om bandapparaten te verbinden. Je bibliotheek blijft beschikbaar.',
};

function activity() {
  return window.DivadiActivity || null;
}

export function asleep() {
  const watch = activity();
  return Boolean(watch && watch.sleeping);
}

function epoch() {
  const watch = activity();
  return watch ? watch.epoch : 0;
}

function lapsed(since) {
  return asleep() || epoch() !== since;
}

// The touch still on its way to the native side, or nothing.
function touchInFlight() {
  const watch = activity();
  const ready = watch && watch.ready;
  return (typeof ready === 'function' ? ready.call(watch) : ready) || null;
}

// The host answers asynchronously with a `show-lan` event carrying the id
// it was asked with; other answers in flight are not ours.
function askLanAccess(host) {
  const id = crypto.randomUUID();
  return new Promise((resolve) => {
    window.addEventListener('show-lan', function answer(event) {
      const detail = event.detail || {};
      if (detail.id !== id) return;
      window.removeEventListener('show-lan', answer);
      resolve(detail.granted === true);
    });
    host.requestAccess(id);
  });
}

// Without a touch in flight or a question to the host, the request
// leaves before `api` returns, ahead of whatever the caller paints then.
export async function api(path, body = {}) {
  const since = epoch();
  if (asleep()) throw new Error(texts.asleep);
  const touch = touchInFlight();
  if (touch) await touch;
  const host = androidHost();
  if (host && typeof host.requestAccess === 'function' && needsLanAccess(path, body)) {
    const granted = await askLanAccess(host);
    if (path === 'peer/access') return { granted };
    if (!granted) throw new Error(texts.lanRefused);
  }
  if (lapsed(since)) throw new Error(texts.expired);
  if (needsMidiDiscovery(path) && host && typeof host.setMidiDiscovery === 'function') host.setMidiDiscovery(true);
  if (path === 'peer/access' && !host) return { granted: true };
  const reply = await invoke('show_api', { path, body });
  if (lapsed(since)) throw new Error(texts.paused);
  return reply;
}
