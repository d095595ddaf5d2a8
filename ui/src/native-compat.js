// Runs first in the desktop page: older desktop web views lack a few things
// the later scripts assume, and lay out rotated faders differently.
(function () {
  'use strict';
  var legacy = typeof Object.hasOwn !== 'function' || typeof structuredClone !== 'function';
  var rotateFaders = legacy || /Macintosh/.test(navigator.userAgent);

  function define(target, name, value) {
    Object.defineProperty(target, name, { value: value, configurable: true, writable: true });
  }

  function randomUUID() {
    var bytes = crypto.getRandomValues(new Uint8Array(16));
    bytes[6] = (bytes[6] & 0x0f) | 0x40;
    bytes[8] = (bytes[8] & 0x3f) | 0x80;
    var text = '';
    for (var i = 0; i < 16; i += 1) text += (bytes[i] + 0x100).toString(16).slice(1);
    return [text.slice(0, 8), text.slice(8, 12), text.slice(12, 16), text.slice(16, 20), text.slice(20)].join('-');
  }

  function hasOwn(object, key) {
    if (object === undefined || object === null) throw new TypeError('Cannot convert undefined or null to object');
    return Object.prototype.hasOwnProperty.call(object, key);
  }

  function jsonClone(value) {
    if (value === undefined || value === null) return value;
    return JSON.parse(JSON.stringify(value));
  }

  function replaceChildren() {
    while (this.firstChild) this.removeChild(this.firstChild);
    for (var i = 0; i < arguments.length; i += 1) {
      var item = arguments[i];
      this.appendChild(item instanceof Node ? item : document.createTextNode(String(item)));
    }
  }

  if (window.crypto && typeof crypto.getRandomValues === 'function' && typeof crypto.randomUUID !== 'function') {
    define(crypto, 'randomUUID', randomUUID);
  }
  if (typeof Object.hasOwn !== 'function') define(Object, 'hasOwn', hasOwn);
  if (typeof window.structuredClone !== 'function') define(window, 'structuredClone', jsonClone);
  if (typeof Element.prototype.replaceChildren !== 'function') define(Element.prototype, 'replaceChildren', replaceChildren);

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
      document.body.classList.remove('native-compat-modal');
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
    backdrop.className = 'native-compat-backdrop';
    dialog.parentNode.insertBefore(backdrop, dialog);
    modal = { dialog: dialog, returnTo: document.activeElement, backdrop: backdrop };
    dialog.setAttribute('open', '');
    dialog.setAttribute('aria-modal', 'true');
    document.body.classList.add('native-compat-modal');
    focusFirst(dialog);
  }

  function upgrade(dialog) {
    if (dialog.classList.contains('native-compat-dialog')) return;
    dialog.classList.add('native-compat-dialog');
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
    if (node.nodeName === 'DIALOG') upgrade(node);
    if (node.querySelectorAll) Array.prototype.forEach.call(node.querySelectorAll('dialog'), upgrade);
  }

  function cycleFocus(event, dialog) {
    var items = Array.prototype.filter.call(dialog.querySelectorAll(focusable), enabled);
    event.preventDefault();
    if (!items.length) return;
    var at = items.indexOf(document.activeElement);
    var next = event.shiftKey ? (at <= 0 ? items.length - 1 : at - 1) : at < 0 || at === items.length - 1 ? 0 : at + 1;
    items[next].focus();
  }

  // A screen may keep its dialog open on Escape by preventing `cancel`, as
  // it can with a native dialog.
  function onModalKey(event) {
    var dialog = modal.dialog;
    if (!dialog) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      if (dialog.dispatchEvent(new Event('cancel', { cancelable: true }))) dialog.close();
    } else if (event.key === 'Tab') {
      cycleFocus(event, dialog);
    }
  }

  function installDialogs() {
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

  // Rotated faders take their length from the well they stand in, which the
  // style sheet cannot read in these web views.
  function measureFaders() {
    Array.prototype.forEach.call(document.querySelectorAll('.fader-well'), function (well) {
      well.style.setProperty('--native-fader-length', well.getBoundingClientRect().height + 'px');
    });
  }

  if (typeof HTMLDialogElement !== 'function' || typeof HTMLDialogElement.prototype.showModal !== 'function') {
    installDialogs();
  }
  if (document.body) {
    document.body.classList.toggle('native-legacy-webview', legacy);
    document.body.classList.toggle('native-rotate-faders', rotateFaders);
  }
  if (rotateFaders) {
    document.addEventListener('DOMContentLoaded', measureFaders);
    window.addEventListener('resize', measureFaders);
  }
})();
