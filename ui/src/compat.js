// Runs first in a LAN browser, before the browser entry: shows why a start
// failed, and fills in what older browsers lack so that later scripts can
// assume it.
(function () {
  'use strict';
  if (window.DivadiCompat) return;

  var interrupted = 'Opstarten onderbroken';

  function messageOf(reason) {
    if (typeof reason === 'string') return reason;
    return (reason && reason.message) || String(reason);
  }

  function showError(reason) {
    var body = document.body;
    if (!body) return;
    var box = document.getElementById('webStartupError');
    if (!box) {
      box = document.createElement('p');
      box.id = 'webStartupError';
      box.setAttribute('role', 'alert');
      body.insertBefore(box, body.firstChild);
    }
    box.textContent =
      'De webapp kon niet volledig starten: ' +
      messageOf(reason) +
      '. Vernieuw de pagina terwijl je internet hebt. Je opgeslagen gegevens blijven bewaard.';
    var link = document.createElement('a');
    link.href = '/appcontrole/';
    link.textContent = ' OPEN APPCONTROLE';
    box.appendChild(link);
  }

  window.addEventListener('error', function (event) {
    var message = (event.error && event.error.message) || event.message;
    if (message) showError(message);
  });
  window.addEventListener('unhandledrejection', function (event) {
    showError(event.reason === undefined || event.reason === null ? interrupted : event.reason);
  });

  // The start-error box above is wired first, so that even a missing
  // fallbacks.js is reported.
  var fallbacks = window.DivadiFallbacks;
  fallbacks.installFeatures();
  var upgradeDialogs = fallbacks.installDialogs(
    { dialog: 'compat-dialog', backdrop: 'compat-dialog-backdrop', modal: 'compat-modal-open' },
    false,
  );

  function installDialogs(root) {
    upgradeDialogs(root || document);
  }

  function settingsTarget() {
    return (
      document.getElementById('settingsDialog') ||
      document.getElementById('settingsPanel') ||
      document.getElementById('panel')
    );
  }

  // Settings must open even when a later script fails; the page shell's
  // panel object replaces these handlers once it runs.
  function wireSettings() {
    var open = document.getElementById('settings');
    var close = document.getElementById('closeSettings') || document.getElementById('close');
    if (open) {
      open.onclick = function () {
        var target = settingsTarget();
        if (!target) return;
        if (typeof target.showModal === 'function') target.showModal();
        else target.classList.remove('hidden');
      };
    }
    if (close) {
      close.onclick = function () {
        var target = settingsTarget();
        if (!target) return;
        if (typeof target.close === 'function' && target.nodeName === 'DIALOG') target.close();
        else target.classList.add('hidden');
      };
    }
  }

  function disableControls() {
    Array.prototype.forEach.call(document.querySelectorAll('[data-control]'), function (element) {
      element.disabled = true;
    });
  }

  if (!fallbacks.dialogsSupported && document.body) document.body.classList.add('legacy-browser');
  disableControls();
  wireSettings();

  window.DivadiCompat = Object.freeze({ copyData: fallbacks.jsonCopy, showError: showError, installDialogs: installDialogs });
})();
