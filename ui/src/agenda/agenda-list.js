// The top of the agenda: where it comes from and when it was refreshed,
// and the list of appointments, past ones only when asked for. The
// selection stays while its appointment is shown, else moves to the first.
import { $, button, el } from '../lib/dom.js';
import { cacheState, emptyText, entryLine, feedState, listed, pastLabel, texts } from './agenda-rules.js';

export function listFields() {
  return [
    el('p', { id: 'agendaFeedState', className: 'section-status' }),
    el('p', { id: 'agendaCacheState', className: 'section-status' }),
    el('div', { className: 'button-row' }, [button('agendaRefresh', 'BIJWERKEN', { className: 'wide-button' })]),
    el('label', { className: 'switch-row' }, [el('input', { type: 'checkbox', id: 'agendaShowPast' }), el('span', { id: 'agendaPastLabel', textContent: texts.past })]),
    el('ul', { id: 'agendaList', className: 'entry-list' }),
    el('p', { id: 'agendaEmpty', className: 'section-status hidden' }),
  ];
}

// `screen` holds the selection and whether a refresh runs; `renderAll`
// draws the whole screen after a pick.
export function agendaList({ view, online, isBusy, screen, renderAll }) {
  let listKey = '';

  function renderStates() {
    const v = view();
    $('agendaFeedState').textContent = feedState(v, online());
    $('agendaCacheState').textContent = cacheState(v);
    $('agendaRefresh').disabled = !(online() || v.agenda_configured) || screen.refreshing || isBusy();
  }

  function entry(event) {
    const chosen = event.id === screen.selected;
    const pick = button('', entryLine(event), {
      className: 'agenda-entry' + (chosen ? ' selected' : ''),
      data: { event: event.id },
      onclick: () => {
        screen.selected = event.id;
        renderAll();
      },
    });
    if (chosen) pick.setAttribute('aria-current', 'true');
    return el('li', {}, [pick]);
  }

  function renderList() {
    const { shown, past } = listed(view().agenda || [], new Date(), $('agendaShowPast').checked);
    $('agendaPastLabel').textContent = pastLabel(past);
    if (!shown.some((event) => event.id === screen.selected)) screen.selected = shown.length ? shown[0].id : null;
    const empty = $('agendaEmpty');
    empty.textContent = emptyText(shown.length, past);
    empty.classList.toggle('hidden', shown.length > 0);
    const key = JSON.stringify([shown, screen.selected, isBusy()]);
    if (key === listKey) return;
    listKey = key;
    $('agendaList').replaceChildren(...shown.map(entry));
  }

  $('agendaShowPast').addEventListener('change', renderAll);
  return {
    render() {
      renderStates();
      renderList();
    },
  };
}
