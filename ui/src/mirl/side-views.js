// The panel's two views beside the chat: the troubleshooting card, which
// works without a network, and what the assistant remembers (desktop).

import { el, messageOf } from '../lib/dom.js';
import { renderMarkdown } from './panel-view.js';

export const texts = Object.freeze({
  backToMirl: 'TERUG NAAR MIRL',
  noCard: 'De storingskaart ontbreekt in deze versie.',
  loading: 'Laden…',
  memory: 'Wat Mirl onthoudt',
  nothing: 'Nog niets.',
  kept: 'Gesprekken bewaart Mirl hoogstens 14 dagen, daarna alleen korte nuttige punten. De beheerder van de band beheert dit op de site van de maker.',
});

const backButton = (onclick) => el('button', { type: 'button', className: 'small-button', textContent: texts.backToMirl, onclick });

// `source`: the page's troubleshooting card {markdown, version}, if any.
export function renderHelp(host, source, back) {
  const body = el('div');
  // The card's sections are numbered for print; the panel shows them without.
  if (source?.markdown) renderMarkdown(body, source.markdown.replace(/^## \d+\.\s*/, '## '));
  else body.textContent = texts.noCard;
  const version = el('p', { className: 'mirl-muted', textContent: source ? 'Storingskaart versie ' + source.version + '. Werkt zonder internet.' : '' });
  host.replaceChildren(backButton(back), body, version);
}

const memoryLine = (item) =>
  el('p', { textContent: (item.about === 'band' ? 'Band' : 'Over ' + (item.device_name || 'dit toestel')) + ': ' + item.text });

// Shows "Laden…" until `load()` answers the remembered items.
export async function renderMemory(host, load, back) {
  const list = el('div', { textContent: texts.loading });
  host.replaceChildren(backButton(back), list);
  try {
    const { items = [] } = await load();
    const lines = items.length ? items.map(memoryLine) : [el('p', { textContent: texts.nothing })];
    list.replaceChildren(el('h3', { textContent: texts.memory }), ...lines, el('p', { className: 'mirl-muted', textContent: texts.kept }));
  } catch (error) {
    list.textContent = messageOf(error);
  }
}
