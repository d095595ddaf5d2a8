// The "?" help of every page: a click on any element with
// `data-startpunt-help` opens the built-in start-point help. Sets
// `window.DivadiStartpunt` (`open`, `close`); a host that opened the
// browser for it says so with the window event `divadi-startpunt-open`.

import { helpDialog } from './startpunt/help-dialog.js';

const dialog = helpDialog();

document.addEventListener('click', (event) => {
  const trigger = event.target instanceof Element ? event.target.closest('[data-startpunt-help]') : null;
  if (!trigger) return;
  event.preventDefault();
  dialog.open(trigger);
});

window.addEventListener('divadi-startpunt-open', (event) => {
  const status = document.getElementById('fqhelpStatus');
  if (status && event.detail && event.detail.opened)
    status.textContent = 'Het volledige Startpunt staat in je browser. Daarvoor heb je internet nodig.';
});

window.DivadiStartpunt = Object.freeze({ open: dialog.open, close: dialog.close });
