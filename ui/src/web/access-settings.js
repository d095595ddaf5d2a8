// The settings panel "Bandverbinding en toegang" of a page from the maker's
// site: whether the app, the data and the band connection are in place,
// the Apple certificate help, a login to restore access, and the grant's
// renewal in the background.

import { $, button, el } from '../lib/dom.js';
import { profilePath } from './bridge-rules.js';
import { accessStatusLine, texts } from './connection-rules.js';
import { ensureWebAccess } from './login-form.js';
import { renewWebAccess } from './password-access.js';
import { offlineAnswerFits } from './update-rules.js';

export const refreshWhileOpenMs = 3_000;
export const renewSpacingMs = 3_600_000;
export const renewEveryMs = 900_000;
export const firstRenewalMs = 1_000;
const mixLocalPort = 17774;

// Whether the controlling service worker has this page's app stored.
export function offlineShellReady(timeoutMs = 2_500) {
  const worker = navigator.serviceWorker?.controller;
  if (!worker) return Promise.resolve(false);
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    const timer = setTimeout(() => finish(false), timeoutMs);
    function finish(ready) {
      clearTimeout(timer);
      channel.port1.close();
      resolve(ready);
    }
    channel.port1.onmessage = (event) => finish(offlineAnswerFits(event.data, location.pathname));
    worker.postMessage({ type: 'divadi-offline-ready' }, [channel.port2]);
  });
}

function buildPanel() {
  const status = el('p', { id: 'webAccessStatus', className: 'section-status' });
  status.setAttribute('role', 'status');
  const apple = el('a', { id: 'webAccessApple', textContent: texts.appleLink, rel: 'noreferrer' });
  const appleHelp = el('div', { className: 'hidden' }, [apple]);
  const restore = button('webAccessRestore', texts.restore);
  const panel = el('details', { id: 'webAccessSettings', className: 'settings-section' }, [
    el('summary', { textContent: texts.settings }),
    status,
    el('p', { className: 'section-hint', textContent: texts.settingsHelp }),
    appleHelp,
    el('div', { className: 'button-row' }, [restore]),
  ]);
  ($('settingsWorkspace') ?? document.body).append(panel);
  return { panel, status, apple, appleHelp, restore };
}

export function installAccessSettings(storage, service, bridge) {
  const parts = buildPanel();
  let timer = null;
  let lastRenewal = -Infinity;

  async function refresh() {
    try {
      const [offlineReady, dataStored, record] = await Promise.all([
        offlineShellReady(),
        storage.has(service === 'mix' ? 'mix-view' : 'setlist'),
        storage.get(`web-password-${service}`),
      ]);
      parts.status.textContent = accessStatusLine({
        offlineReady,
        dataStored,
        ready: bridge.ready,
        bandReady: document.body.dataset.bandReady === 'yes',
      });
      const root = record?.root;
      const mixLocal = service === 'mix' && (record?.endpoints ?? []).some((entry) => entry?.local_http_port === mixLocalPort);
      const appleShown = !bridge.ready && !!root && !mixLocal;
      if (root) parts.apple.href = profilePath(root);
      parts.appleHelp.classList.toggle('hidden', !appleShown);
    } catch {
      parts.status.textContent = texts.statusFailed;
    }
  }

  const renew = () => {
    if (Date.now() - lastRenewal < renewSpacingMs) return;
    lastRenewal = Date.now();
    renewWebAccess(storage, service).catch(() => false);
  };

  parts.panel.addEventListener('toggle', () => {
    clearInterval(timer);
    if (!parts.panel.open) return;
    refresh();
    timer = setInterval(refresh, refreshWhileOpenMs);
  });
  parts.restore.addEventListener('click', async () => {
    if (await ensureWebAccess(storage, service, { force: true })) location.reload();
  });
  bridge.addEventListener('status', refresh);
  window.addEventListener('divadi-library', refresh);
  setTimeout(renew, firstRenewalMs);
  setInterval(renew, renewEveryMs);
  window.addEventListener('online', renew);
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden) renew();
  });
  refresh();
  return { refresh };
}
