// The start-error box of the LAN page: one alert at the top of the body that
// says why the web app did not start, with a link to the app check.

import { $, el, messageOf } from '../lib/dom.js';

export const interrupted = 'Opstarten onderbroken';

export function showError(reason) {
  const body = document.body;
  if (!body) return;
  let box = $('webStartupError');
  if (!box) {
    box = el('p', { id: 'webStartupError' });
    box.setAttribute('role', 'alert');
    body.insertBefore(box, body.firstChild);
  }
  box.textContent =
    'De webapp kon niet volledig starten: ' +
    messageOf(reason) +
    '. Vernieuw de pagina terwijl je internet hebt. Je opgeslagen gegevens blijven bewaard.';
  box.appendChild(el('a', { href: '/appcontrole/', textContent: ' OPEN APPCONTROLE' }));
}

// Every uncaught error with a message and every unhandled rejection.
export function reportStartErrors() {
  window.addEventListener('error', (event) => {
    const message = (event.error && event.error.message) || event.message;
    if (message) showError(message);
  });
  window.addEventListener('unhandledrejection', (event) => {
    showError(event.reason === undefined || event.reason === null ? interrupted : event.reason);
  });
}
