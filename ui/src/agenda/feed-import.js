// Where the agenda comes from: refreshing it from the linked feed or the
// online link, storing the private feed address, and importing an
// iCalendar file (checked by the core first). The stored agenda stays in
// use whatever fails.
import { $, button, el, field, messageOf } from '../lib/dom.js';

const maxFileBytes = 2 * 1024 * 1024;
const texts = {
  fetching: 'Agenda ophalen…',
  refreshed: 'Agenda bijgewerkt. Afspraken blijven ook offline beschikbaar.',
  keptAfterFailure: ' Je opgeslagen agenda blijft beschikbaar.',
  needFeed: 'Plak eerst het adres van de DIVADI-agendafeed.',
  fileLimit: 'Kies een ICS-bestand van maximaal 2 MiB.',
  imported: 'Agenda overgenomen; bestaande zezododakoppelingen zijn behouden.',
};

// The address is a secret of this device: typed into a password field.
export function feedFields() {
  return el('details', { id: 'agendaFeedSection', className: 'settings-subsection' }, [
    el('summary', { textContent: 'Agendafeed en ICS-bestand' }),
    field('Adres van de DIVADI-agendafeed', el('input', { type: 'password', id: 'agendaFeedUrl', autocomplete: 'off' })),
    el('div', { className: 'button-row' }, [button('agendaSaveFeed', 'FEED OPSLAAN')]),
    field('ICS-bestand', el('input', { type: 'file', id: 'agendaFile', accept: '.ics,text/calendar' })),
    el('div', { className: 'button-row' }, [button('agendaImport', 'ICS IMPORTEREN')]),
  ]);
}

// `screen.refreshing` holds while a refresh runs; `renderAll` draws the
// screen with it.
export function feedImport({ api, action, screen, result, renderAll }) {
  async function refresh() {
    if (screen.refreshing) return;
    screen.refreshing = true;
    result(texts.fetching);
    renderAll();
    try {
      await api('agenda/refresh');
      await action('state', {});
      result(texts.refreshed);
    } catch (error) {
      result(messageOf(error) + texts.keptAfterFailure);
    } finally {
      screen.refreshing = false;
      renderAll();
    }
  }

  async function saveFeed() {
    const url = $('agendaFeedUrl').value.trim();
    if (!url) {
      result(texts.needFeed);
      return;
    }
    const reply = await action('agenda/feed', { url });
    if (!reply) {
      result($('notice').textContent);
      return;
    }
    $('agendaFeedUrl').value = '';
    refresh();
  }

  // The heads come from a fresh state, so the import names what holds now.
  async function importFile() {
    const file = $('agendaFile').files[0];
    if (!file || file.size > maxFileBytes) {
      result(texts.fileLimit);
      return;
    }
    try {
      const ics = await file.text();
      const fresh = await api('state');
      const body = { ics, heads: (fresh.state || fresh).item_heads || {}, fetched_at: new Date().toISOString() };
      await api('agenda/preview_ics', body);
      const reply = await action('agenda/import_ics', body);
      result(reply ? texts.imported : $('notice').textContent);
    } catch (error) {
      result(messageOf(error));
    }
  }

  $('agendaRefresh').addEventListener('click', refresh);
  $('agendaSaveFeed').addEventListener('click', saveFeed);
  $('agendaImport').addEventListener('click', importFile);
}
