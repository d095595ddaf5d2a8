// The start-point help dialog, built once on first use.

import { el } from '../lib/dom.js';
import { androidHost } from '../lib/android-host.js';
import { makerOrigin } from '../lib/maker-origin.js';
import { invoke } from '../shell/native-bridge.js';
import { desktopBridge } from '../support/native.js';
import { focusables, nextFocus } from './focus-trap.js';

const startUrl = makerOrigin + '/start';
const texts = {
  offline: 'Er is geen internetverbinding gemeld. Alle uitleg hieronder blijft beschikbaar.',
  online: 'Voor het volledige Startpunt heb je internet nodig.',
  android: 'De browser wordt geopend. De korte uitleg blijft hier beschikbaar.',
  opening: 'De browser wordt geopend…',
  opened: 'Het volledige Startpunt staat in je browser. Daarvoor heb je internet nodig.',
  failed:
    'De browser kon niet openen. Open zelf de startpagina op de site van DIVADI (' + startUrl + '). De korte uitleg hieronder werkt gewoon.',
  empty: 'Open het volledige Startpunt voor uitleg.',
};

// The full start point opens in the app's own way: Android's host, the
// desktop's browser, or the link itself on a plain page.
function openLink(event, status) {
  const host = androidHost();
  if (host && typeof host.openStartpunt === 'function') {
    event.preventDefault();
    host.openStartpunt();
    status.textContent = texts.android;
    return;
  }
  if (!desktopBridge()) return;
  event.preventDefault();
  status.textContent = texts.opening;
  invoke('open_startpunt', {}).then(
    () => (status.textContent = texts.opened),
    () => (status.textContent = texts.failed),
  );
}

const shown = (backdrop) => !backdrop.classList.contains('hidden');

// While the dialog shows, keys and focus stay inside it.
function trapFocus(backdrop, dialog, shut, close) {
  backdrop.addEventListener('click', (event) => {
    if (event.target === backdrop) close();
  });
  backdrop.addEventListener('keydown', (event) => {
    // Every key stays here: the panel or reader behind must not see it.
    event.stopPropagation();
    if (event.key === 'Escape') {
      event.preventDefault();
      close();
    } else if (event.key === 'Tab') {
      event.preventDefault();
      const target = nextFocus(focusables(dialog), document.activeElement, event.shiftKey);
      if (target) target.focus();
    }
  });
  dialog.addEventListener('focusout', (event) => {
    if (shown(backdrop) && event.relatedTarget && !dialog.contains(event.relatedTarget)) shut.focus();
  });
  document.addEventListener('focusin', (event) => {
    if (shown(backdrop) && !dialog.contains(event.target)) shut.focus();
  });
}

function content() {
  const made = el('div', { className: 'fqhelp-content' });
  // Our own built-in text, never outside input.
  if (typeof window.DivadiStartpuntContent === 'string' && window.DivadiStartpuntContent.trim()) made.innerHTML = window.DivadiStartpuntContent;
  else made.append(el('p', { textContent: texts.empty }));
  return made;
}

function build(close) {
  const status = el('p', { id: 'fqhelpStatus', className: 'fqhelp-status', role: 'status' });
  const shut = el('button', { type: 'button', id: 'fqhelpClose', className: 'fqhelp-close', textContent: 'SLUIT', onclick: close });
  const link = el('a', { id: 'fqhelpLink', className: 'fqhelp-link', href: startUrl, target: '_blank', rel: 'noopener', textContent: 'OPEN VOLLEDIG STARTPUNT ↗' });
  link.addEventListener('click', (event) => openLink(event, status));
  const title = el('h2', { id: 'fqhelpTitle', textContent: 'Startpunt' });
  const dialog = el('section', { id: 'fqhelpDialog', className: 'fqhelp-dialog', role: 'dialog', ariaModal: 'true' }, [
    el('header', { className: 'fqhelp-header' }, [el('div', {}, [el('p', { className: 'fqhelp-kicker', textContent: 'DIVADI · HULP' }), title]), shut]),
    el('p', { textContent: 'Deze korte uitleg zit in de app en werkt ook zonder internet.' }),
    link,
    status,
    content(),
  ]);
  dialog.setAttribute('aria-labelledby', title.id);
  const backdrop = el('div', { id: 'fqhelpBackdrop', className: 'fqhelp-backdrop hidden' }, [dialog]);
  trapFocus(backdrop, dialog, shut, close);
  document.body.append(backdrop);
  return { backdrop, status, shut };
}

export function helpDialog() {
  let built = null;
  let opener = null;

  const close = () => {
    if (!built || !shown(built.backdrop)) return;
    built.backdrop.classList.add('hidden');
    document.body.classList.remove('fqhelp-open');
    if (opener && document.contains(opener)) opener.focus();
  };

  const open = (from) => {
    built = built || build(close);
    opener = from || document.activeElement;
    built.status.textContent = navigator.onLine === false ? texts.offline : texts.online;
    built.backdrop.classList.remove('hidden');
    document.body.classList.add('fqhelp-open');
    built.shut.focus();
  };

  return { open, close };
}
