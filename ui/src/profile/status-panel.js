// "Mijn instellingen": the member with the profile's state and the kept
// recovery records, each of which the user can apply again; and the status
// line at the top of the settings for the profile's errors.

import { button, el } from '../lib/dom.js';
import { canonical } from './tree.js';
import { separator, uiTexts } from './ui-texts.js';

export const repaintEveryMs = 1_500;

function keptDate(record) {
  return Number.isFinite(record.createdAt) ? new Date(record.createdAt).toLocaleString('nl-NL') : '';
}

function statusLine(container) {
  let line = document.getElementById('setlistProfileStatus');
  if (!line) {
    line = el('p', { id: 'setlistProfileStatus', className: 'notice hidden', role: 'status' });
    container.prepend(line);
  }
  return line;
}

export function profilePanel({ container, controller, confirmText }) {
  const line = statusLine(container);
  const summary = el('p', { id: 'memberProfileSummary' });
  const result = el('p', { id: 'memberProfileResult', className: 'section-hint', role: 'status' });
  const list = el('div', { id: 'memberProfileRecovery' });
  const section = el('section', { id: 'memberProfilePanel', className: 'hidden' }, [
    el('h2', { textContent: uiTexts.panelTitle }),
    summary,
    list,
    result,
  ]);
  container.append(section);
  let status = null;
  let painted = '';

  async function restore(index) {
    if (!window.confirm(confirmText)) return;
    result.textContent = '';
    try {
      await controller.restoreRecovery(index);
    } catch (error) {
      result.textContent = uiTexts.restoreFailed;
      showError(error.message);
    }
  }

  function recoveryRow(record, index) {
    const title = uiTexts.keptTitle + (keptDate(record) ? separator + keptDate(record) : '');
    return el('div', { className: 'member-profile-kept' }, [
      el('strong', { textContent: title }),
      el('p', { className: 'section-hint', textContent: uiTexts.keptText }),
      button('', uiTexts.use, { onclick: () => restore(index) }),
    ]);
  }

  function paint() {
    const member = status && status.member;
    const records = member ? controller.recovery() : [];
    const key = canonical([member || null, status ? status.text : null, records]);
    if (key === painted) return;
    painted = key;
    section.classList.toggle('hidden', !member);
    summary.textContent = member ? member + separator + status.text : '';
    list.replaceChildren(...records.map(recoveryRow));
  }

  function showError(message) {
    line.textContent = message || uiTexts.unavailable;
    line.classList.remove('hidden');
  }

  const timer = setInterval(paint, repaintEveryMs);
  return {
    show(next) {
      status = next;
      if (!next.error || next.state === 'ready') line.classList.add('hidden');
      else showError(next.error);
      paint();
    },
    showError,
    stop: () => clearInterval(timer),
  };
}
