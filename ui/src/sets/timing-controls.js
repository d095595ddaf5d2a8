// The set editor's timing: the three length fields, the links between
// songs that follow each other directly, and the planned playing time of
// the draft, asked again whenever the draft or a song's length changed.
import { el, messageOf } from '../lib/dom.js';
import { latestOnly } from './latest.js';
import { describe, fields, lengths, linkLabel, maxSeconds, setLinked, texts, timingValue } from './timing-rules.js';

function fieldRow(field) {
  return el('div', { className: 'timing-field' }, [
    el('label', { htmlFor: field.id, textContent: field.label }),
    el('input', { id: field.id, type: 'number', min: '0', max: String(maxSeconds), step: '1', inputMode: 'numeric' }),
  ]);
}

function build(host) {
  const links = el('fieldset', { id: 'timingLinks', className: 'timing-links' }, [el('legend', { textContent: 'Direct doorlopende nummers' })]);
  const draft = el('p', { id: 'setPlannedTime', className: 'planned-time', role: 'status' });
  const inputs = fields.map(fieldRow);
  host.append(el('fieldset', { className: 'set-timing' }, [el('legend', { textContent: 'Speelduur' }), ...inputs, links, draft]));
  return { links, draft, inputs: inputs.map((row) => row.querySelector('input')) };
}

// `onChange` is told of every edit of a field or a link.
export function timingControls({ api, read, container, onChange }) {
  const parts = build(container);
  // The live positions: the set editor shifts them when songs move.
  const positions = { linked: [], completed: [] };
  const latest = latestOnly();
  let askedKey = null;
  let linksKey = '';

  function changed() {
    if (typeof onChange === 'function') onChange();
  }

  function load(timing) {
    const given = timing || {};
    fields.forEach((field, index) => {
      const value = given[field.key];
      parts.inputs[index].value = typeof value === 'number' ? String(value) : '0';
    });
    positions.linked = (given.linked || []).slice();
    positions.completed = (given.completed || []).slice();
  }

  function value() {
    const typed = {};
    fields.forEach((field, index) => {
      typed[field.key] = parts.inputs[index].value;
    });
    return timingValue(typed, positions);
  }

  function linkRow(index, songs, titleOf) {
    const box = el('input', { type: 'checkbox', checked: positions.linked.includes(index), data: { link: String(index) } });
    return el('label', { className: 'timing-link' }, [box, document.createTextNode(' ' + linkLabel(index, titleOf, songs))]);
  }

  function renderLinks(songs, titleOf, disabled) {
    const key = JSON.stringify([songs.map(titleOf), positions.linked]);
    if (key !== linksKey) {
      linksKey = key;
      const rows = [];
      for (let index = 1; index < songs.length; index += 1) rows.push(linkRow(index, songs, titleOf));
      parts.links.replaceChildren(parts.links.querySelector('legend'), ...rows);
    }
    for (const box of parts.links.querySelectorAll('input')) box.disabled = disabled;
  }

  function askDraft(set, durations) {
    const key = JSON.stringify([set, durations]);
    if (key === askedKey) return;
    askedKey = key;
    const current = latest.ask();
    api('set/plan', { set }).then(
      (reply) => {
        if (current()) parts.draft.textContent = texts.draftTime + describe(reply.total);
      },
      (error) => {
        if (current()) parts.draft.textContent = texts.draftFailed + messageOf(error);
      },
    );
  }

  // `draft` is the set being edited without its timing; `titleOf` gives a
  // song id's title, or nothing for a missing song.
  function renderDraft(draft, titleOf, disabled) {
    for (const input of parts.inputs) input.disabled = disabled;
    renderLinks(draft.songs, titleOf, disabled);
    let timing;
    try {
      timing = value();
    } catch (error) {
      askedKey = null;
      latest.drop();
      parts.draft.textContent = messageOf(error);
      return;
    }
    askDraft({ ...draft, timing }, lengths(read() || {}, draft.songs));
  }

  parts.links.addEventListener('change', (event) => {
    const index = Number(event.target.dataset.link);
    if (index > 0) {
      setLinked(positions, index, event.target.checked);
      changed();
    }
  });
  for (const input of parts.inputs) input.addEventListener('input', changed);

  return { load, value, positions: () => positions, renderDraft };
}
