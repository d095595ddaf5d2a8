// The chosen appointment: its date, status, place and description, and the
// set list linked to it. A changed choice is kept as a draft with the heads
// of that moment until it is linked, so renders do not undo it.
import { $, button, el, field, fill, focusedIn } from '../lib/dom.js';
import { dateLabel, setChoices, statusText } from './agenda-rules.js';

const linkedText = 'Zezododakoppeling opgeslagen.';

export function eventFields() {
  return el('section', { id: 'agendaDetails', className: 'agenda-details hidden' }, [
    el('h3', { id: 'agendaTitle' }),
    el('p', { id: 'agendaDate' }),
    el('p', { id: 'agendaStatus', className: 'section-status' }),
    el('p', { id: 'agendaLocation' }),
    el('p', { id: 'agendaDescription', className: 'agenda-description' }),
    field('Zezododa', el('select', { id: 'agendaSet' })),
    el('div', { className: 'button-row' }, [button('agendaLink', 'KOPPELEN'), button('agendaOpenSet', 'ZEZODODA OPENEN')]),
  ]);
}

// `screen.selected` is the chosen appointment's id, `screen.draft` the
// link draft.
export function eventForm({ view, action, isBusy, workspaces, screen, result }) {
  const headsOf = (id) => (view().item_heads || {})['agenda:' + id] || [];
  const setExists = (id) => (view().sets || []).some((set) => set.id === id);
  const chosen = () => (view().agenda || []).find((event) => event.id === screen.selected) || null;
  const draftOf = (event) => (screen.draft && screen.draft.id === event.id ? screen.draft : null);

  function render() {
    const event = chosen();
    $('agendaDetails').classList.toggle('hidden', !event);
    if (!event) return;
    $('agendaTitle').textContent = event.title;
    $('agendaDate').textContent = dateLabel(event);
    $('agendaStatus').textContent = statusText(event);
    $('agendaLocation').textContent = event.location || '';
    $('agendaDescription').textContent = event.description || '';
    const select = $('agendaSet');
    if (!focusedIn(select)) {
      fill(select, setChoices(event, view().sets || []));
      const own = draftOf(event);
      select.value = own ? own.value : event.set_id || '';
    }
    $('agendaOpenSet').disabled = isBusy() || !event.set_id || !setExists(event.set_id);
    $('agendaLink').disabled = isBusy();
  }

  async function link() {
    const event = chosen();
    if (!event) return;
    const own = draftOf(event);
    const value = own ? own.value : $('agendaSet').value;
    const reply = await action('agenda/link_set', { id: event.id, set_id: value || null, heads: own ? own.heads : headsOf(event.id) });
    if (reply) screen.draft = null;
    result(reply ? linkedText : $('notice').textContent);
  }

  async function openSet() {
    const event = chosen();
    if (!event || !event.set_id || !setExists(event.set_id)) return;
    if (await action('set/select', { id: event.set_id })) workspaces.close();
  }

  $('agendaSet').addEventListener('change', (change) => {
    const event = chosen();
    if (event) screen.draft = { id: event.id, value: change.target.value, heads: headsOf(event.id) };
  });
  $('agendaLink').addEventListener('click', link);
  $('agendaOpenSet').addEventListener('click', openSet);
  return { render };
}
