// Runs first in a LAN browser, before the browser entry: shows why a start
// failed, and fills in what older browsers lack so that later scripts can
// assume it. Sets `window.DivadiCompat`, once per page.
import { disableControls, wireSettings } from './shell/early-settings.js';
import { reportStartErrors, showError } from './shell/start-error.js';

function install() {
  reportStartErrors();
  // The start-error box is wired first, so that even a missing
  // fallbacks.js is reported.
  const fallbacks = window.DivadiFallbacks;
  fallbacks.installFeatures();
  const upgradeDialogs = fallbacks.installDialogs(
    { dialog: 'compat-dialog', backdrop: 'compat-dialog-backdrop', modal: 'compat-modal-open' },
    false,
  );

  if (!fallbacks.dialogsSupported && document.body) document.body.classList.add('legacy-browser');
  disableControls();
  wireSettings();

  const installDialogs = (root) => upgradeDialogs(root || document);
  window.DivadiCompat = Object.freeze({ copyData: fallbacks.jsonCopy, showError, installDialogs });
}

if (!window.DivadiCompat) install();
