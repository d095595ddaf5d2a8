// The agenda workspace, the page's `initAgendaControls`: the band's
// appointments kept on this device, the set list linked to each,
// refreshing from the linked feed or the online link, the private feed
// address and the import of an iCalendar file.
import { $, el, setText } from './lib/dom.js';
import { agendaList, listFields } from './agenda/agenda-list.js';
import { eventFields, eventForm } from './agenda/event-form.js';
import { feedFields, feedImport } from './agenda/feed-import.js';

function initAgendaControls({ read, api, action, isBusy, workspaces }) {
  const host = $('agendaWorkspace');
  if (!host) return { render() {} };
  host.append(...listFields(), eventFields(), el('p', { id: 'agendaResult', className: 'section-status', role: 'status' }), feedFields());
  const view = () => read() || {};
  const online = () => {
    const cloud = view().cloud || {};
    return Boolean(cloud.configured && cloud.enabled);
  };
  const result = (text) => setText('agendaResult', text);
  const screen = { selected: null, refreshing: false, draft: null };
  const list = agendaList({ view, online, isBusy, screen, renderAll: render });
  const details = eventForm({ view, action, isBusy, workspaces, screen, result });
  feedImport({ api, action, screen, result, renderAll: render });

  function render() {
    if (!read()) return;
    list.render();
    details.render();
  }

  return { render };
}

window.initAgendaControls = initAgendaControls;
