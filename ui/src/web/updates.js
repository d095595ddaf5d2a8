// The web app's service worker and the offer to reload when a new version
// takes over. Pages a band device serves have no worker (see update-rules).

import { button, el } from '../lib/dom.js';
import { managesUpdates, reloadsAtOnce, workerAddress, workerScope } from './update-rules.js';

const offerText = 'Nieuwe appversie klaar. ';
const savedQuestion = 'Heb je je wijzigingen opgeslagen? De app wordt opnieuw geopend.';

const visible = (id) => {
  const node = document.getElementById(id);
  return !!node && !node.hidden && node.getClientRects().length > 0;
};

function editorOpen() {
  return visible('panel') || !!document.getElementById('settingsDialog')?.open;
}

function showOffer(isBusy) {
  if (document.getElementById('appUpdate')) return;
  const update = button('appUpdateReload', 'BIJWERKEN', {
    onclick: () => {
      if (isBusy()) return;
      if (editorOpen() && !window.confirm(savedQuestion)) return;
      location.reload();
    },
  });
  const bar = el('div', { id: 'appUpdate', className: 'app-update' }, [offerText, update]);
  document.body.prepend(bar);
}

// `isBusy()` tells whether the page is in the middle of an action;
// `moduleAddress` is where the page's code came from.
export async function manageAppUpdates(isBusy, moduleAddress = location.href) {
  if (!('serviceWorker' in navigator) || !managesUpdates(location.pathname)) return;
  const workers = navigator.serviceWorker;
  const startController = workers.controller;
  let interacted = false;
  let offered = false;
  const touched = () => {
    interacted = true;
  };
  for (const type of ['pointerdown', 'touchstart', 'keydown', 'input', 'change']) {
    window.addEventListener(type, touched, { capture: true, once: true });
  }
  workers.addEventListener('controllerchange', () => {
    document.body.dataset.offline = 'ready';
    if (!startController || offered) return;
    offered = true;
    const calm = reloadsAtOnce({ interacted, busy: isBusy(), lyricsOpen: visible('lyricsPanel'), editorOpen: editorOpen() });
    if (calm) location.reload();
    else showOffer(isBusy);
  });
  const registration = await workers.register(workerAddress(moduleAddress), { scope: workerScope, updateViaCache: 'none' });
  const askUpdate = () => registration.update().catch(() => {});
  askUpdate();
  window.addEventListener('online', askUpdate);
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden) askUpdate();
  });
  const ready = await workers.ready;
  if (ready.active) document.body.dataset.offline = 'ready';
}
