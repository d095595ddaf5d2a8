// The browser's second bridge, to the band's mixer service, for the
// assistant's requests to the mixer app: made when first needed, asleep
// with the page, let go when the page is hidden.

import { texts } from './cross-texts.js';

export const bridgeIdentity = (bridge, service) =>
  bridge ? [service, bridge.ready === true, bridge.epoch ?? null, bridge.member ?? null, bridge.writable ?? null] : null;

// `openBridge(service)` makes a bridge; `events` hears its "mirl-route".
export function createMixerLink({ primary, openBridge, events }) {
  let mixer = null;

  function mixerBridge() {
    if (!mixer && openBridge) {
      mixer = openBridge('mix');
      mixer.addEventListener?.('status', () => events.dispatchEvent(new Event('mirl-route')));
    }
    return mixer;
  }

  // The mixer bridge, woken and connected; refused while it is not ready or
  // serves another band.
  async function connected() {
    const bridge = mixerBridge();
    if (!bridge) throw new Error(texts.mixlaneNotReady);
    if (bridge.suspended) bridge.suspend(false);
    bridge.closed = false;
    if (!bridge.ready) await bridge.reconnect();
    if (!bridge.ready) throw new Error(texts.mixlaneNotReady);
    const [ours, theirs] = [primary.target?.namespace, bridge.target?.namespace];
    if (ours && theirs && ours !== theirs) throw new Error(texts.otherBand);
    return bridge;
  }

  return {
    connected,
    identity: () => bridgeIdentity(mixer, 'mix'),
    suspend: (flag) => mixer?.suspend(flag),
    disconnect: () => mixer?.disconnect(),
  };
}
