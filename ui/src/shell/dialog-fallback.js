// Stand-in modal dialogs for a browser without showModal: a backdrop, focus
// on the first field, Tab kept inside, Escape to close, focus given back.

import { define } from './feature-fallbacks.js';

export const dialogsSupported =
  typeof HTMLDialogElement === 'function' && typeof HTMLDialogElement.prototype.showModal === 'function';

const focusable = 'button, input, select, textarea, a[href], [tabindex]';

function enabled(element) {
  return !element.disabled && element.tabIndex >= 0 && element.getClientRects().length > 0;
}

function focusFirst(dialog) {
  const first =
    dialog.querySelector('button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled])') ||
    dialog.querySelector('a[href], [tabindex]');
  if (first) first.focus();
}

// Tab and Shift+Tab go round inside the open dialog instead of leaving it.
function cycleFocus(event, dialog) {
  const items = [...dialog.querySelectorAll(focusable)].filter(enabled);
  event.preventDefault();
  if (!items.length) return;
  const at = items.indexOf(document.activeElement);
  const next = event.shiftKey ? (at <= 0 ? items.length - 1 : at - 1) : at < 0 || at === items.length - 1 ? 0 : at + 1;
  items[next].focus();
}

// `names` holds the layer's class names (`dialog`, `backdrop`, `modal` for
// the body); `cancelable` sends a `cancel` event on Escape that a screen may
// prevent to keep its dialog open. Answers `upgradeWithin` (a node) for
// dialogs that arrive later by other roads; it does nothing where dialogs
// work.
export function installDialogs(names, cancelable) {
  let modal = { dialog: null, returnTo: null, backdrop: null };

  function closeDialog() {
    const dialog = this;
    if (!dialog.hasAttribute('open')) return;
    dialog.removeAttribute('open');
    dialog.removeAttribute('aria-modal');
    if (modal.dialog === dialog) {
      if (modal.backdrop) modal.backdrop.remove();
      document.body.classList.remove(names.modal);
      const { returnTo } = modal;
      modal = { dialog: null, returnTo: null, backdrop: null };
      if (returnTo && returnTo.focus && document.contains(returnTo)) returnTo.focus();
    }
    dialog.dispatchEvent(new Event('close'));
  }

  function showModal() {
    const dialog = this;
    if (modal.dialog === dialog) return;
    if (modal.dialog) modal.dialog.close();
    const backdrop = document.createElement('div');
    backdrop.className = names.backdrop;
    dialog.parentNode.insertBefore(backdrop, dialog);
    modal = { dialog, returnTo: document.activeElement, backdrop };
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
      get: () => dialog.hasAttribute('open'),
      set: (flag) => {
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
    if (node.querySelectorAll) node.querySelectorAll('dialog').forEach(upgrade);
  }

  function onModalKey(event) {
    const { dialog } = modal;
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
    new MutationObserver((changes) => {
      for (const change of changes) {
        for (const node of change.addedNodes) {
          if (node.nodeType === 1) upgradeWithin(node);
        }
      }
    }).observe(document.documentElement, { childList: true, subtree: true });
    document.addEventListener('keydown', onModalKey, true);
  }
  return upgradeWithin;
}
