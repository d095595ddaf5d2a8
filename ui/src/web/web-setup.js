// The LAN page's set-up once the page shell runs (`DivadiWeb.start`): its
// own panels, the pairing flow and invitations in the address, the follow
// choice, and the timers and page events that keep the library in step with
// the band's device and the online library.

import { messageOf, setText } from '../lib/dom.js';
import { buildBridgePanel, buildPairWizard, markUnavailable } from './entry-panel.js';
import { startFollowChoice } from './follow-choice.js';
import { watchInvitations } from './invitations.js';
import { keepInStep } from './keep-in-step.js';
import { startPairing } from './pairing-controls.js';
import { manageAppUpdates } from './updates.js';

export const texts = Object.freeze({
  offlineNotSaved: 'Offline app kon nog niet worden opgeslagen. ',
});

// A redraw in the background: one at a time, none while the page shell is
// busy, and silent, as the page shell shows its own errors.
function backgroundRefresh(refresh, isBusy) {
  let refreshing = false;
  return async () => {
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
}

// `runtime`: the page's browser runtime (bridge, cloud, showMode, exchange,
// storage, wake, render, localMode); `refresh` and `isBusy` of the page shell.
export function startWeb(runtime, { refresh, isBusy }) {
  markUnavailable();
  const panel = buildBridgePanel();
  const wizard = buildPairWizard();
  const tell = (error) => setText('webPairStatus', messageOf(error));
  const link = startPairing(runtime, { panel, wizard, tell });
  startFollowChoice(runtime, panel, tell);
  const safeRefresh = backgroundRefresh(refresh, isBusy);
  keepInStep(runtime, link, { safeRefresh, tell });
  watchInvitations(runtime.storage, link, tell);
  if (!runtime.localMode) {
    manageAppUpdates(isBusy).catch((error) => tell(texts.offlineNotSaved + messageOf(error)));
    navigator.storage?.persist?.().catch(() => {});
  }
  runtime.cloud.sync();
  safeRefresh();
}
