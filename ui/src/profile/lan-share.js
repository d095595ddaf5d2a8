// The member profile's journal shared over the band Wi-Fi: the own frame
// sent (only when it changed since the last one the device took) and the
// device's answer taken in, while the member it was sent for still holds.

import { sameIdentity } from './identity-watch.js';
import { canonical } from './tree.js';

// One run at a time; a request during a run queues one more.
function serial(run) {
  let running = null;
  let again = false;
  const go = async () => {
    if (running) {
      again = true;
      return running;
    }
    running = (async () => {
      do {
        again = false;
        await run();
      } while (again);
    })().finally(() => (running = null));
    return running;
  };
  return go;
}

// `lan.exchange(identity, frame)` answers the device's frame; `current()`
// the member, `closed()` whether the page let the profile go.
export function createLanShare({ lan, replica, current, closed }) {
  let lastSent = null;
  const share = serial(async () => {
    const at = current();
    if (!lan || !at || closed()) return;
    let frame;
    try {
      frame = replica.exportLan();
    } catch {
      return;
    }
    const text = canonical(frame);
    try {
      const answer = await lan.exchange(at, text === lastSent ? null : frame);
      if (!sameIdentity(at, current())) return;
      lastSent = text;
      await replica.ingestLan(answer);
    } catch {}
  });
  return { share, forget: () => (lastSent = null) };
}
