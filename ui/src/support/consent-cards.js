// Diagnosis requests of other band devices: a consent card per open
// request, answered only by the user's STUREN or NIET NU. The list is read
// every 3 s and when the page shows again, never while hidden and one read
// at a time.

import { button, el } from '../lib/dom.js';

const pollEvery = 3000;
const explanation =
  'Versies, verbindingen en recente fouten. Geen songteksten, adressen of toegangscodes. Alleen na STUREN gaat dit ' +
  'naar het vragende bandtoestel.';
const expired = 'Verzoek is verlopen of al beantwoord. Er is niets opnieuw verstuurd.';

// [{id, member}] of either answer form.
export function pendingRequests(answer) {
  const list = Array.isArray(answer) ? answer : (answer && answer.requests) || [];
  return list
    .map((entry) => ({ id: entry && (entry.request_id || entry.id), member: entry && (entry.member || entry.requester_member) }))
    .filter((entry) => typeof entry.id === 'string' && entry.id);
}

export function startConsentCards(bridge) {
  const host = el('div', { id: 'supportRequests', className: 'support-requests' });
  document.body.append(host);
  const cards = new Map();
  let reading = false;

  const answer = async (id, send, card) => {
    for (const choice of card.querySelectorAll('button')) choice.disabled = true;
    try {
      await bridge.invoke('support_api', { input: { op: 'answer', request_id: id, send } });
      card.remove();
      cards.delete(id);
    } catch {
      card.querySelector('.support-card-status').textContent = expired;
    }
  };

  const cardFor = ({ id, member }) => {
    const title = el('h2', { id: 'supportCardTitle-' + id, textContent: (member || 'Beheer') + ' vraagt de diagnose van dit toestel' });
    const card = el('section', { className: 'support-card', role: 'alertdialog' }, [
      title,
      el('p', { textContent: explanation }),
      el('p', { className: 'support-card-status', role: 'status' }),
    ]);
    card.setAttribute('aria-labelledby', title.id);
    const send = button('', 'STUREN', { className: 'wide-button', onclick: () => answer(id, true, card) });
    const later = button('', 'NIET NU', { className: 'wide-button', onclick: () => answer(id, false, card) });
    card.append(el('div', { className: 'button-row' }, [send, later]));
    return card;
  };

  const read = async () => {
    if (reading || document.hidden) return;
    reading = true;
    try {
      const open = pendingRequests(await bridge.invoke('support_api', { input: { op: 'pending' } }));
      const ids = new Set(open.map((entry) => entry.id));
      for (const [id, card] of cards) {
        if (!ids.has(id)) {
          card.remove();
          cards.delete(id);
        }
      }
      for (const entry of open) {
        if (cards.has(entry.id)) continue;
        const card = cardFor(entry);
        cards.set(entry.id, card);
        host.append(card);
      }
    } catch {
      // The next read tries again.
    } finally {
      reading = false;
    }
  };

  setInterval(read, pollEvery);
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden) read();
  });
  read();
}
