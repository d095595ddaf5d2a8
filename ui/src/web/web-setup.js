// The LAN page's set-up once the page shell runs (`DivadiWeb.start`): its
// own panels, the pairing flow and invitations in the address, the follow
// choice, and the timers and page events that keep the library in step with
// the band's device and the online library.

import { setText } from '../lib/dom.js';
import { buildBridgePanel, buildPairWizard, markUnavailable } from './entry-panel.js';
import { pendingPairing } from './entry-rules.js';
import { onlineFragment } from './cloud.js';
import { pairingFragment } from './bridge-rules.js';
import { PairingFlow } from './pairing.js';
import { pendingKey } from './pairing-rules.js';
import { manageAppUpdates } from './updates.js';

export const texts = Object.freeze({
  savedAccess: 'Je opgeslagen toegang wordt gebruikt. De bandverbinding wordt automatisch gezocht.',
  offlineNotSaved: 'Offline app kon nog niet worden opgeslagen. ',
});

export const pollMs = 500;
export const pairingRetryMs = 5_000;
export const pollWithNotificationsMs = 3_500;
export const pollWithoutMs = 1_500;
export const cloudSyncMs = 15_000;
export const touchSpacingMs = 15_000;

const sleeping = () => !!window.DivadiActivity?.sleeping;
const quietStages = new Set(['idle', 'ready']);

function messageOf(error) {
  return error && error.message ? error.message : String(error);
}

// `runtime`: the page's browser runtime (bridge, cloud, showMode, exchange,
// storage, wake, render, localMode); `refresh` and `isBusy` of the page shell.
export function startWeb(runtime, { refresh, isBusy }) {
  const { bridge, cloud, showMode, exchange, storage } = runtime;
  markUnavailable();
  const panel = buildBridgePanel();
  const wizard = buildPairWizard();
  let lastPairingAttempt = 0;
  let lastPoll = 0;
  let polling = false;
  let refreshing = false;

  const pairing = new PairingFlow(storage, bridge, async () => {
    const exchanged = await exchange.exchange();
    if (exchanged) cloud.sync();
    return exchanged;
  });
  pairing.addEventListener('status', () => {
    const quiet = quietStages.has(pairing.stage);
    wizard.wizard.classList.toggle('hidden', quiet);
    document.body.classList.toggle('pairing-pending', !quiet);
    setText('webPairProgress', pairing.message);
    setText('webPairStatus', pairing.message);
    wizard.retry.disabled = pairing.busy;
  });

  const reconnectAndExchange = async () => {
    await bridge.reconnect();
    await exchange.exchange();
  };
  const resumeOrReconnect = async () => {
    lastPairingAttempt = Date.now();
    if (!(await pairing.resume())) await reconnectAndExchange();
  };
  const tell = (error) => setText('webPairStatus', messageOf(error));

  // An online device code replaces any pending pairing.
  async function pairOnline(code) {
    await storage.update(pendingKey, () => ({}));
    await cloud.configure('cloud/connect', { code });
    setText('webPairStatus', texts.savedAccess);
    runtime.wake();
  }

  for (const control of [panel.reconnect, wizard.retry]) control.addEventListener('click', () => resumeOrReconnect().catch(tell));
  wizard.login.addEventListener('click', () => Promise.resolve(window.DivadiWeb.login()).catch(tell));

  const setChoice = () => {
    panel.choice.value = showMode.following ? 'follow' : 'self';
  };
  async function choose(mode) {
    exchange.stopFollowing();
    panel.choice.disabled = true;
    runtime.render();
    try {
      await showMode.choose(mode);
      await exchange.exchange();
      return true;
    } catch (error) {
      tell(error);
      return false;
    } finally {
      setChoice();
      panel.choice.disabled = false;
      runtime.render();
    }
  }
  runtime.chooseFollow = choose;
  setChoice();
  panel.choice.addEventListener('change', () => choose(panel.choice.value));
  panel.lead.addEventListener('click', () => choose('lead'));

  const safeRefresh = async () => {
    if (refreshing || isBusy()) return;
    refreshing = true;
    try {
      await refresh();
    } catch {
      // The page shell shows its own errors; a background refresh adds none.
    } finally {
      refreshing = false;
    }
  };

  window.addEventListener('divadi-idle', () => {
    exchange.stopFollowing();
    runtime.cancelWake();
    bridge.suspend(true);
    cloud.suspend(true);
  });
  window.addEventListener('divadi-wake', () => {
    if (window.DivadiWebLoggedOut) return;
    bridge.suspend(false);
    cloud.suspend(false);
    reconnectAndExchange().catch(() => {}).finally(() => runtime.wake());
  });

  watchActivity(bridge);

  bridge.addEventListener('changed', () => exchange.exchange());
  window.addEventListener('divadi-library', safeRefresh);
  bridge.addEventListener('status', () => {
    runtime.render();
    window.dispatchEvent(new Event('mirl-route'));
  });
  cloud.addEventListener('status', () => runtime.render());

  const foreground = () => {
    if (document.hidden || sleeping()) return;
    resumeOrReconnect().catch(tell).finally(() => runtime.wake());
  };
  for (const type of ['online', 'pageshow', 'focus']) window.addEventListener(type, foreground);
  document.addEventListener('visibilitychange', foreground);

  async function poll() {
    if (polling || document.hidden || sleeping()) return;
    polling = true;
    try {
      const pending = await storage.get(pendingKey);
      if (pending?.data) {
        if (Date.now() - lastPairingAttempt > pairingRetryMs) await resumeOrReconnect();
        return;
      }
      const spacing = bridge.notifications ? pollWithNotificationsMs : pollWithoutMs;
      if (Date.now() - lastPoll <= spacing) return;
      lastPoll = Date.now();
      await reconnectAndExchange();
    } catch (error) {
      bridge.error = messageOf(error);
      runtime.render();
    } finally {
      polling = false;
    }
  }
  setInterval(poll, pollMs);
  setInterval(() => {
    if (!document.hidden && !sleeping()) cloud.sync();
  }, cloudSyncMs);

  const invitation = () => takeInvitation(storage, pairOnline).then(resumeOrReconnect).catch((error) => {
    history.replaceState(history.state, '', location.pathname + location.search);
    tell(error);
  });
  window.addEventListener('hashchange', invitation);
  invitation();

  if (!runtime.localMode) {
    manageAppUpdates(isBusy).catch((error) => tell(texts.offlineNotSaved + messageOf(error)));
    navigator.storage?.persist?.().catch(() => {});
  }
  cloud.sync();
  safeRefresh();
}

// An invitation in the address: an online code pairs at once, a pairing
// code waits as the pending record. Either leaves the address bar.
async function takeInvitation(storage, pairOnline) {
  const fragment = location.hash;
  const online = onlineFragment(fragment);
  const code = online ? null : pairingFragment(fragment, 'setlist');
  if (!online && !code) return;
  history.replaceState(history.state, '', location.pathname + location.search);
  if (online) return pairOnline(online);
  await storage.update(pendingKey, () => pendingPairing(code, code, Date.now()));
}

// Tells the band's device of input on this page, at most once per spacing.
function watchActivity(bridge) {
  let lastTouch = -Infinity;
  const touched = (event) => {
    if (!event.isTrusted || !bridge.ready || Date.now() - lastTouch <= touchSpacingMs) return;
    lastTouch = Date.now();
    bridge.request('activity/touch').catch(() => {});
  };
  for (const type of ['pointerdown', 'touchstart', 'keydown', 'wheel']) {
    window.addEventListener(type, touched, { capture: true, passive: true });
  }
}
