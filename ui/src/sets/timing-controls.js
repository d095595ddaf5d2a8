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

// The links between songs that follow each other directly; the rows are
// made again only when the titles or the links changed.
function linkBoxes(host, positions) {
  let linksKey = '';
  const linkRow = (index, songs, titleOf) => {
    const box = el('input', { type: 'checkbox', checked: positions.linked.includes(index), data: { link: String(index) } });
    return el('label', { className: 'timing-link' }, [box, document.createTextNode(' ' + linkLabel(index, titleOf, songs))]);
  };
  return (songs, titleOf, disabled) => {
    const key = JSON.stringify([songs.map(titleOf), positions.linked]);
    if (key !== linksKey) {
      linksKey = key;
      const rows = [];
      for (let index = 1; index < songs.length; index += 1) rows.push(linkRow(index, songs, titleOf));
      host.replaceChildren(host.querySelector('legend'), ...rows);
    }
    for (const box of host.querySelectorAll('input')) box.disabled = disabled;
  };
}

// The draft's planned playing time, asked only when the set or a song's
// length changed; only the latest answer shows.
function draftTime(api, host) {
  const latest = latestOnly();
  let askedKey = null;
  return {
    ask(set, durations) {
      const key = JSON.stringify([set, durations]);
      if (key === askedKey) return;
      askedKey = key;
      const current = latest.ask();
      api('set/plan', { set }).then(
        (reply) => {
          if (current()) host.textContent = texts.draftTime + describe(reply.total);
        },
        (error) => {
          if (current()) host.textContent = texts.draftFailed + messageOf(error);
        },
      );
    },
    // A timing that cannot be planned: its problem shows, and the next
    // valid one is asked again.
    refuse(error) {
      askedKey = null;
      latest.drop();
      host.textContent = messageOf(error);
    },
  };
}

// `onChange` is told of every edit of a field or a link.
export function timingControls({ api, read, container, onChange }) {
  const parts = build(container);
  // The live positions: the set editor shifts them when songs move.
  const positions = { linked: [], completed: [] };
  const renderLinks = linkBoxes(parts.links, positions);
  const planned = draftTime(api, parts.draft);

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

  // `draft` is the set being edited without its timing; `titleOf` gives a
  // song id's title, or nothing for a missing song.
  function renderDraft(draft, titleOf, disabled) {
    for (const input of parts.inputs) input.disabled = disabled;
    renderLinks(draft.songs, titleOf, disabled);
    let timing;
    try {
      timing = value();
    } catch (error) {
      planned.refuse(error);
      return;
    }
    planned.ask({ ...draft, timing }, lengths(read() || {}, draft.songs));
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
