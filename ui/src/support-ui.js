// Support: this device's diagnosis (view, send after consent), the consent
// cards for other band devices' requests, and in every page the filtered
// list of recent script errors with a web diagnosis built from it.
//
// Sets `window.DivadiSupport`: `validate`, `webReport`, `remember`,
// `request`. Without the desktop command bridge the native calls fail with
// "Deze diagnose vraagt de app op dit toestel."

import { messageOf } from './lib/dom.js';
import { startConsentCards } from './support/consent-cards.js';
import { startDiagnosticsPanel } from './support/diagnostics-panel.js';
import { remembered } from './support/error-filter.js';
import { desktopBridge } from './support/native.js';
import { validate, webReport } from './support/web-report.js';

const needsApp = 'Deze diagnose vraagt de app op dit toestel.';
const invalidRequest = 'Ongeldige diagnosevraag.';
let errors = [];

function remember(error) {
  errors = remembered(errors, messageOf(error));
}

function pageVersion() {
  const meta = document.querySelector('meta[name="divadi-version"]');
  return meta ? meta.content : '';
}

// Whether the band is reached, as the LAN browser's runtime tells it; a
// page without that runtime is not connected.
function bandConnected() {
  const web = window.DivadiWeb;
  try {
    return Boolean(web && typeof web.supportStatus === 'function' && web.supportStatus()?.band_connected);
  } catch {
    return false;
  }
}

function request(input) {
  const bridge = desktopBridge();
  if (!bridge) return Promise.reject(new Error(needsApp));
  if (!validate(input) || input.detail !== 'diagnose') return Promise.reject(new Error(invalidRequest));
  const support = input.device ? { op: 'remote', device: input.device } : { op: 'diagnose' };
  return bridge.invoke('support_api', { input: support });
}

window.addEventListener('error', (event) => remember(event.error || event.message));
window.addEventListener('unhandledrejection', (event) => remember(event.reason));

window.DivadiSupport = Object.freeze({
  validate,
  webReport: (raw) => webReport({ ...raw, band_connected: bandConnected() }, pageVersion(), errors, Math.floor(Date.now() / 1000)),
  remember,
  request,
});

function start() {
  const bridge = desktopBridge();
  if (!bridge) return;
  startDiagnosticsPanel(bridge);
  startConsentCards(bridge);
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
else start();
