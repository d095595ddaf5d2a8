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

  function copyData(value) {
    if (value === undefined || value === null) return value;
    return JSON.parse(JSON.stringify(value));
  }

  function hex(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 1) text += (bytes[i] + 0x100).toString(16).slice(1);
    return text;
  }

  function randomUUID() {
    var bytes = crypto.getRandomValues(new Uint8Array(16));
    bytes[6] = (bytes[6] & 0x0f) | 0x40;
    bytes[8] = (bytes[8] & 0x3f) | 0x80;
    var text = hex(bytes);
    return [text.slice(0, 8), text.slice(8, 12), text.slice(12, 16), text.slice(16, 20), text.slice(20)].join('-');
  }

  function hasOwn(object, key) {
    if (object === undefined || object === null) throw new TypeError('Cannot convert undefined or null to object');
    return Object.prototype.hasOwnProperty.call(object, key);
  }

  function replaceChildren() {
    while (this.firstChild) this.removeChild(this.firstChild);
    for (var i = 0; i < arguments.length; i += 1) {
      var item = arguments[i];
      this.appendChild(item instanceof Node ? item : document.createTextNode(String(item)));
    }
  }

  function define(target, name, value) {
    Object.defineProperty(target, name, { value: value, configurable: true, writable: true });
  }

  if (window.crypto && typeof crypto.getRandomValues === 'function' && typeof crypto.randomUUID !== 'function') {
    define(crypto, 'randomUUID', randomUUID);
  }
  if (typeof Object.hasOwn !== 'function') define(Object, 'hasOwn', hasOwn);
  if (typeof Element.prototype.replaceChildren !== 'function') define(Element.prototype, 'replaceChildren', replaceChildren);

  var dialogsSupported =
    typeof HTMLDialogElement === 'function' && typeof HTMLDialogElement.prototype.showModal === 'function';

  var modal = { dialog: null, returnTo: null, backdrop: null };
  var focusable = 'button, input, select, textarea, a[href], [tabindex]';

  function enabled(element) {
    return !element.disabled && element.tabIndex >= 0 && element.getClientRects().length > 0;
  }

  function focusFirst(dialog) {
    var first =
      dialog.querySelector('button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled])') ||
      dialog.querySelector('a[href], [tabindex]');
    if (first) first.focus();
  }

  function closeDialog() {
    var dialog = this;
    if (!dialog.hasAttribute('open')) return;
    dialog.removeAttribute('open');
    dialog.removeAttribute('aria-modal');
    if (modal.dialog === dialog) {
      if (modal.backdrop) modal.backdrop.remove();
      document.body.classList.remove('compat-modal-open');
      var returnTo = modal.returnTo;
      modal = { dialog: null, returnTo: null, backdrop: null };
      if (returnTo && returnTo.focus && document.contains(returnTo)) returnTo.focus();
    }
    dialog.dispatchEvent(new Event('close'));
  }

  function showModal() {
    var dialog = this;
    if (modal.dialog === dialog) return;
    if (modal.dialog) modal.dialog.close();
    var backdrop = document.createElement('div');
    backdrop.className = 'compat-dialog-backdrop';
    dialog.parentNode.insertBefore(backdrop, dialog);
    modal = { dialog: dialog, returnTo: document.activeElement, backdrop: backdrop };
    dialog.setAttribute('open', '');
    dialog.setAttribute('aria-modal', 'true');
    document.body.classList.add('compat-modal-open');
    focusFirst(dialog);
  }

  function upgrade(dialog) {
    if (dialog.classList.contains('compat-dialog')) return;
    dialog.classList.add('compat-dialog');
    dialog.setAttribute('role', 'dialog');
    Object.defineProperty(dialog, 'open', {
      configurable: true,
      get: function () {
        return dialog.hasAttribute('open');
      },
      set: function (flag) {
        if (flag) dialog.setAttribute('open', '');
        else dialog.removeAttribute('open');
      },
    });
    define(dialog, 'showModal', showModal);
    define(dialog, 'close', closeDialog);
  }

  function installDialogs(root) {
    if (dialogsSupported) return;
    var scope = root || document;
    if (scope.nodeName === 'DIALOG') upgrade(scope);
    if (scope.querySelectorAll) Array.prototype.forEach.call(scope.querySelectorAll('dialog'), upgrade);
  }

  // Tab and Shift+Tab go round inside the open dialog instead of leaving it.
  function cycleFocus(event, dialog) {
    var items = Array.prototype.filter.call(dialog.querySelectorAll(focusable), enabled);
    event.preventDefault();
    if (!items.length) return;
    var at = items.indexOf(document.activeElement);
    var next = event.shiftKey ? (at <= 0 ? items.length - 1 : at - 1) : at < 0 || at === items.length - 1 ? 0 : at + 1;
    items[next].focus();
  }

  function onModalKey(event) {
    var dialog = modal.dialog;
    if (!dialog) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      dialog.close();
    } else if (event.key === 'Tab') {
      cycleFocus(event, dialog);
    }
  }

  function watchDialogs() {
    installDialogs(document);
    new MutationObserver(function (changes) {
      changes.forEach(function (change) {
        Array.prototype.forEach.call(change.addedNodes, function (node) {
          if (node.nodeType === 1) installDialogs(node);
        });
      });
    }).observe(document.documentElement, { childList: true, subtree: true });
    document.addEventListener('keydown', onModalKey, true);
    if (document.body) document.body.classList.add('legacy-browser');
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

  if (!dialogsSupported) watchDialogs();
  disableControls();
  wireSettings();

  window.DivadiCompat = Object.freeze({ copyData: copyData, showError: showError, installDialogs: installDialogs });
})();
