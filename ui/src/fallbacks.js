// What the two compatibility layers both fill in for older browsers and web
// views: random UUIDs, Object.hasOwn, replaceChildren and modal dialogs.
// It only defines them; each layer first looks at what is missing and then
// installs the fallbacks under its own class names.
(function () {
  'use strict';
  if (window.DivadiFallbacks) return;

  function define(target, name, value) {
    Object.defineProperty(target, name, { value: value, configurable: true, writable: true });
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

  function jsonCopy(value) {
    if (value === undefined || value === null) return value;
    return JSON.parse(JSON.stringify(value));
  }

  function installFeatures() {
    if (window.crypto && typeof crypto.getRandomValues === 'function' && typeof crypto.randomUUID !== 'function') {
      define(crypto, 'randomUUID', randomUUID);
    }
    if (typeof Object.hasOwn !== 'function') define(Object, 'hasOwn', hasOwn);
    if (typeof Element.prototype.replaceChildren !== 'function') define(Element.prototype, 'replaceChildren', replaceChildren);
  }

  var dialogsSupported =
    typeof HTMLDialogElement === 'function' && typeof HTMLDialogElement.prototype.showModal === 'function';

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

  // Tab and Shift+Tab go round inside the open dialog instead of leaving it.
  function cycleFocus(event, dialog) {
    var items = Array.prototype.filter.call(dialog.querySelectorAll(focusable), enabled);
    event.preventDefault();
    if (!items.length) return;
    var at = items.indexOf(document.activeElement);
    var next = event.shiftKey ? (at <= 0 ? items.length - 1 : at - 1) : at < 0 || at === items.length - 1 ? 0 : at + 1;
    items[next].focus();
  }

  // Stand-in dialogs for a browser without showModal. `names` holds the
  // layer's class names (`dialog`, `backdrop`, `modal` for the body);
  // `cancelable` sends a `cancel` event on Escape that a screen may prevent
  // to keep its dialog open. Answers `upgradeWithin` (a node) for dialogs
  // that arrive later by other roads; it does nothing where dialogs work.
  function installDialogs(names, cancelable) {
    var modal = { dialog: null, returnTo: null, backdrop: null };

    function closeDialog() {
      var dialog = this;
      if (!dialog.hasAttribute('open')) return;
      dialog.removeAttribute('open');
      dialog.removeAttribute('aria-modal');
      if (modal.dialog === dialog) {
        if (modal.backdrop) modal.backdrop.remove();
        document.body.classList.remove(names.modal);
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
      backdrop.className = names.backdrop;
      dialog.parentNode.insertBefore(backdrop, dialog);
      modal = { dialog: dialog, returnTo: document.activeElement, backdrop: backdrop };
      dialog.setAttribute('open', '');
      dialog.setAttribute('aria-modal', 'true');
      document.body.classList.add(names.modal);
      focusFirst(dialog);
    }

    function upgrade(dialog) {
      if (dialog.classList.contains(names.dialog)) return;
      dialog.classList.add(names.dialog);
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

    function upgradeWithin(node) {
      if (dialogsSupported || !node) return;
      if (node.nodeName === 'DIALOG') upgrade(node);
      if (node.querySelectorAll) Array.prototype.forEach.call(node.querySelectorAll('dialog'), upgrade);
    }

    function onModalKey(event) {
      var dialog = modal.dialog;
      if (!dialog) return;
      if (event.key === 'Escape') {
        event.preventDefault();
        if (!cancelable || dialog.dispatchEvent(new Event('cancel', { cancelable: true }))) dialog.close();
      } else if (event.key === 'Tab') {
        cycleFocus(event, dialog);
      }
    }

    if (!dialogsSupported) {
      upgradeWithin(document);
      new MutationObserver(function (changes) {
        changes.forEach(function (change) {
          Array.prototype.forEach.call(change.addedNodes, function (node) {
            if (node.nodeType === 1) upgradeWithin(node);
          });
        });
      }).observe(document.documentElement, { childList: true, subtree: true });
      document.addEventListener('keydown', onModalKey, true);
    }
    return upgradeWithin;
  }

  window.DivadiFallbacks = Object.freeze({
    dialogsSupported: dialogsSupported,
    define: define,
    jsonCopy: jsonCopy,
    installFeatures: installFeatures,
    installDialogs: installDialogs,
  });
})();
