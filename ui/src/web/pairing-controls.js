// The LAN page's way to its band device: the pairing flow with its wizard,
// the buttons that resume a pairing or look for the device again, and an
// online device code that replaces a pending pairing.

import { setText } from '../lib/dom.js';
import { PairingFlow } from './pairing.js';
import { pendingKey } from './pairing-rules.js';

export const savedAccess = 'Je opgeslagen toegang wordt gebruikt. De bandverbinding wordt automatisch gezocht.';

const quietStages = new Set(['idle', 'ready']);

function showStage(pairing, wizard) {
  const quiet = quietStages.has(pairing.stage);
  wizard.wizard.classList.toggle('hidden', quiet);
  document.body.classList.toggle('pairing-pending', !quiet);
  setText('webPairProgress', pairing.message);
  setText('webPairStatus', pairing.message);
  wizard.retry.disabled = pairing.busy;
}

// Answers the link: `reconnectAndExchange()`, `resumeOrReconnect()` (which
// notes `lastAttempt`) and `pairOnline(code)`.
export function startPairing(runtime, { panel, wizard, tell }) {
  const { bridge, cloud, exchange, storage } = runtime;
  const pairing = new PairingFlow(storage, bridge, async () => {
    const exchanged = await exchange.exchange();
    if (exchanged) cloud.sync();
    return exchanged;
  });
  pairing.addEventListener('status', () => showStage(pairing, wizard));

  const link = {
    lastAttempt: 0,
    async reconnectAndExchange() {
      await bridge.reconnect();
      await exchange.exchange();
    },
    async resumeOrReconnect() {
      link.lastAttempt = Date.now();
      if (!(await pairing.resume())) await link.reconnectAndExchange();
    },
    async pairOnline(code) {
      await storage.update(pendingKey, () => ({}));
      await cloud.configure('cloud/connect', { code });
      setText('webPairStatus', savedAccess);
      runtime.wake();
    },
  };
  for (const control of [panel.reconnect, wizard.retry]) control.addEventListener('click', () => link.resumeOrReconnect().catch(tell));
  wizard.login.addEventListener('click', () => Promise.resolve(window.DivadiWeb.login()).catch(tell));
  return link;
}
