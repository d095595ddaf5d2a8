// "Diagnose en hulp": the report as indented JSON, and sending it to the
// maker's service once the user agreed.

import { button, el, messageOf } from '../lib/dom.js';
import { settingsSection } from './native.js';

const sendQuestion =
  'De diagnose gaat naar de site van DIVADI, mogelijk via de mobiele brug. Ze bevat alleen versies, ' +
  'verbindingsstatus en gefilterde fouten; geen songteksten of toegangscodes. De app mag daarvoor op de ' +
  'achtergrond starten. Diagnose sturen?';

export function startDiagnosticsPanel(bridge) {
  const section = settingsSection('supportPanel', 'Diagnose en hulp');
  if (!section) return;
  const status = el('p', { id: 'supportStatus', className: 'section-status', role: 'status' });
  const report = el('pre', { id: 'supportReport', className: 'support-report hidden' });
  const support = (input) => bridge.invoke('support_api', { input });

  const view = button('supportView', 'DIAGNOSE BEKIJKEN', { className: 'wide-button' });
  view.addEventListener('click', async () => {
    status.textContent = '';
    try {
      report.textContent = JSON.stringify(await support({ op: 'diagnose' }), null, 2);
      report.classList.remove('hidden');
    } catch (error) {
      status.textContent = messageOf(error);
    }
  });

  const send = button('supportSend', 'DIAGNOSE STUREN', { className: 'wide-button' });
  send.addEventListener('click', async () => {
    if (!window.confirm(sendQuestion)) return;
    status.textContent = 'Diagnose versturen…';
    send.disabled = true;
    try {
      await support({ op: 'send' });
      status.textContent = 'Diagnose opgeslagen voor hulp thuis.';
    } catch (error) {
      status.textContent = messageOf(error);
    } finally {
      send.disabled = false;
    }
  });
  section.append(el('div', { className: 'button-row' }, [view, send]), status, report);
}
