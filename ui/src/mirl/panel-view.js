// The assistant panel's elements: the open button in the page header, the
// dialog with its head, log, cards, help and memory views, the form and the
// journal. Every text that came from outside goes in as a text node.

import { el } from '../lib/dom.js';
import { markdownNodes } from './markdown-view.js';

export const texts = Object.freeze({
  open: 'Mirl openen',
  placeholder: 'Vraag Mirl iets over de apps, de zezododa of een storing…',
  journal: 'Wat Mirl op dit toestel deed',
  footnote:
    'Mirl is een AI-hulp. Voor mixerbediening, nummerkeuze en wijzigingen in de bandagenda vraagt hij je bevestiging. Je weergave kan hij direct aanpassen. Songteksten en codes stuurt de app nooit naar Mirl.',
  you: 'Jij',
  mirl: 'Mirl',
});

export const logLimit = 150;
const journalShown = 30;
const svg = 'http://www.w3.org/2000/svg';

// A rounded speech balloon with two dots as eyes and a smile.
function icon() {
  const made = document.createElementNS(svg, 'svg');
  for (const [name, value] of Object.entries({
    viewBox: '0 0 24 24', width: '24', height: '24', fill: 'none', stroke: 'currentColor',
    'stroke-width': '1.8', 'stroke-linecap': 'round', 'stroke-linejoin': 'round', 'aria-hidden': 'true',
  }))
    made.setAttribute(name, value);
  for (const d of ['M5 4h14a3 3 0 0 1 3 3v8a3 3 0 0 1-3 3h-8l-5 4v-4H5a3 3 0 0 1-3-3V7a3 3 0 0 1 3-3z', 'M9 9h.01', 'M15 9h.01', 'M9 13a4 4 0 0 0 6 0']) {
    const path = document.createElementNS(svg, 'path');
    path.setAttribute('d', d);
    made.append(path);
  }
  return made;
}

const headButton = (id, text) => el('button', { type: 'button', id, className: 'small-button', textContent: text });

export function buildPanel({ desktop }) {
  const openButton = el('button', { type: 'button', id: 'mirlOpen', className: 'mirl-open icon-button hidden', ariaLabel: texts.open, title: 'Mirl' }, [icon()]);
  const header = document.querySelector('header.top-bar');
  header?.querySelector('.top-spacer')?.after(openButton);

  const parts = {
    openButton,
    state: el('p', { id: 'mirlState', className: 'mirl-state', role: 'status' }),
    log: el('div', { id: 'mirlLog', className: 'mirl-log', role: 'log', ariaLive: 'polite' }),
    cards: el('div', { id: 'mirlCards', className: 'mirl-cards' }),
    help: el('div', { id: 'mirlHelp', className: 'mirl-help hidden' }),
    memory: el('div', { id: 'mirlMemory', className: 'mirl-memory hidden' }),
    input: el('textarea', { id: 'mirlInput', rows: 3, maxLength: 8000, placeholder: texts.placeholder }),
    sendButton: el('button', { type: 'submit', id: 'mirlSend', className: 'wide-button', textContent: 'VERSTUUR' }),
    journal: el('ol', { id: 'mirlJournal', className: 'mirl-journal' }),
    newButton: headButton('mirlNew', 'NIEUW GESPREK'),
    helpButton: headButton('mirlHelpOpen', 'STORINGSKAART'),
    memoryButton: desktop ? headButton('mirlMemoryOpen', 'GEHEUGEN') : null,
    wipeButton: headButton('mirlWipe', 'WIS GESPREK'),
    closeButton: headButton('mirlClose', 'SLUIT'),
  };
  parts.form = el('form', { className: 'mirl-form' }, [parts.input, parts.sendButton]);
  parts.chat = el('div', { className: 'mirl-chat' }, [parts.log, parts.cards, parts.form]);
  parts.dialog = el('dialog', { id: 'mirlDialog', className: 'mirl', ariaLabel: 'Mirl' }, [
    el('div', { className: 'mirl-head' }, [
      el('h2', { textContent: 'Mirl' }),
      parts.state,
      el('div', { className: 'mirl-actions' }, [parts.newButton, parts.helpButton, parts.memoryButton, parts.wipeButton, parts.closeButton]),
    ]),
    parts.chat,
    parts.help,
    parts.memory,
    el('section', { className: 'mirl-journal-box' }, [el('h3', { textContent: texts.journal }), parts.journal]),
    el('p', { className: 'mirl-footnote', textContent: texts.footnote }),
  ]);
  document.body.append(parts.dialog);
  return parts;
}

// The log keeps its latest entries only.
export function append(log, node) {
  log.append(node);
  while (log.childElementCount > logLimit) log.firstElementChild.remove();
  log.scrollTop = log.scrollHeight;
  return node;
}

export function bubble(log, who, text = '') {
  const body = el('div', { className: 'mirl-text', textContent: text });
  const made = append(log, el('div', { className: 'mirl-bubble ' + (who === texts.you ? 'mirl-you' : 'mirl-mirl') }, [el('span', { className: 'mirl-who', textContent: who }), body]));
  return { node: made, body };
}

export function renderMarkdown(body, text) {
  body.replaceChildren(...markdownNodes(text));
}

// `kind`: "muted" or "warning"; `buttons`: [text, onclick] pairs.
export function line(log, text, kind = 'muted', buttons = []) {
  return append(
    log,
    el('div', { className: 'mirl-line mirl-' + kind }, [
      el('span', { textContent: text }),
      ...buttons.map(([label, onclick]) => el('button', { type: 'button', className: 'small-button', textContent: label, onclick })),
    ]),
  );
}

function when(iso) {
  const at = new Date(iso);
  return Number.isNaN(at.getTime()) ? '' : at.toLocaleString('nl-NL', { dateStyle: 'short', timeStyle: 'short' });
}

export function renderJournal(list, entries) {
  list.replaceChildren(
    ...entries
      .slice(-journalShown)
      .reverse()
      .map((entry) => el('li', { textContent: [when(entry.at), entry.tool, entry.outcome, entry.detail].filter(Boolean).join(' · ') })),
  );
}

// A card with its title, lines, warnings and buttons ([text, onclick]).
export function card(host, { title, lines = [], reason = '', warnings = [] }, buttons) {
  const made = el('div', { className: 'mirl-card' }, [
    el('h3', { textContent: title }),
    ...lines.map((text) => el('p', { textContent: text })),
    reason ? el('p', { className: 'mirl-reason', textContent: 'Waarom: ' + reason }) : null,
    ...warnings.map((text) => el('p', { className: 'mirl-warning', textContent: text })),
    el('div', { className: 'mirl-card-buttons' }, buttons.map(([label, onclick]) => el('button', { type: 'button', className: 'wide-button', textContent: label, onclick }))),
  ]);
  host.append(made);
  return made;
}

// The evening question's box; `answer(flag)` hears JA (true) or NEE
// (false), LATER only hides it.
export function eveningBox({ question, note }, answer) {
  const box = el('aside', { className: 'mirl-evening', role: 'dialog', ariaLabel: 'Mirl vraagt' });
  const choose = (flag) => () => {
    box.remove();
    if (flag !== null) answer(flag);
  };
  box.append(
    el('h3', { textContent: 'Mirl vraagt' }),
    el('p', { textContent: question }),
    el('p', { className: 'mirl-muted', textContent: typeof note === 'string' && note ? note : 'Je antwoord wordt pas na bevestiging opgeslagen.' }),
    el('div', { className: 'mirl-card-buttons' }, [
      el('button', { type: 'button', className: 'wide-button', textContent: 'JA', onclick: choose(true) }),
      el('button', { type: 'button', className: 'wide-button', textContent: 'NEE', onclick: choose(false) }),
      el('button', { type: 'button', className: 'small-button', textContent: 'LATER', onclick: choose(null) }),
    ]),
  );
  document.body.append(box);
  return box;
}
