// The agenda workspace: the band's appointments kept on this device, the set
// list linked to each, refreshing from the linked feed or the online link,
// the private feed address and the import of an iCalendar file. The stored
// agenda stays in use whatever fails.
(function () {
  'use strict';

  var F = window.DivadiForm;
  var el = F.el;
  var maxFileBytes = 2 * 1024 * 1024;
  var texts = {
    automatic: 'De bandagenda wordt automatisch bijgewerkt via je bestaande bandkoppeling.',
    feedStored: 'DIVADI-agenda gekoppeld. Het adres blijft alleen op dit apparaat.',
    nothing: 'Koppel de agenda of importeer een ICS-bestand.',
    stored: 'Opgeslagen op dit apparaat · bijgewerkt ',
    storedOld: 'Opgeslagen afspraken · nog niet rechtstreeks bijgewerkt op dit apparaat.',
    none: 'Nog geen agenda op dit apparaat.',
    noneComing: 'Geen komende afspraken. Je kunt eerdere afspraken tonen.',
    noneYet: 'Nog geen afspraken. Werk de agenda bij of importeer een ICS-bestand.',
    cancelled: ' · geannuleerd',
    vanished: ' · niet meer in bronagenda',
    cancelledStatus: 'Geannuleerd',
    vanishedStatus: 'Niet meer in de bronagenda; bewaard op dit apparaat.',
    noSet: 'Geen zezododa gekoppeld',
    setMissing: 'Gekoppelde zezododa ontbreekt',
    linked: 'Zezododakoppeling opgeslagen.',
    fetching: 'Agenda ophalen…',
    refreshed: 'Agenda bijgewerkt. Afspraken blijven ook offline beschikbaar.',
    keptAfterFailure: ' Je opgeslagen agenda blijft beschikbaar.',
    needFeed: 'Plak eerst het adres van de DIVADI-agendafeed.',
    fileLimit: 'Kies een ICS-bestand van maximaal 2 MiB.',
    imported: 'Agenda overgenomen; bestaande zezododakoppelingen zijn behouden.',
  };

  function $(id) {
    return document.getElementById(id);
  }

  // Calendar dates and stamps in Dutch; all-day dates at noon UTC, so that
  // no zone moves them to another day.
  function dayText(date) {
    return new Intl.DateTimeFormat('nl-NL', { dateStyle: 'medium', timeZone: 'UTC' }).format(new Date(date + 'T12:00:00Z'));
  }

  function dayBefore(date) {
    var day = new Date(date + 'T12:00:00Z');
    day.setUTCDate(day.getUTCDate() - 1);
    return day.toISOString().slice(0, 10);
  }

  function zoneOf(event) {
    try {
      new Intl.DateTimeFormat('nl-NL', { timeZone: event.zone });
      return event.zone;
    } catch (ignored) {
      return 'UTC';
    }
  }

  function dateLabel(event) {
    if (event.all_day) {
      var last = dayBefore(event.end);
      return dayText(event.start) + (last !== event.start ? ' t/m ' + dayText(last) : '') + ' · hele dag';
    }
    var zone = zoneOf(event);
    var start = new Intl.DateTimeFormat('nl-NL', { dateStyle: 'medium', timeStyle: 'short', timeZone: zone }).format(new Date(event.start));
    if (event.end === event.start) return start;
    return start + ' – ' + new Intl.DateTimeFormat('nl-NL', { timeStyle: 'short', timeZone: zone }).format(new Date(event.end));
  }

  function todayIn(zone, now) {
    return new Intl.DateTimeFormat('en-CA', { year: 'numeric', month: '2-digit', day: '2-digit', timeZone: zone }).format(now);
  }

  function isPast(event, now) {
    if (event.source_present === false) return true;
    if (!event.all_day) return new Date(event.end).getTime() < now.getTime();
    return todayIn(zoneOf(event), now) >= event.end;
  }

  function sorted(events) {
    return events.slice().sort(function (a, b) {
      if (a.start !== b.start) return a.start < b.start ? -1 : 1;
      return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
    });
  }

  function build(host) {
    host.append(
      el('p', { id: 'agendaFeedState', className: 'section-status' }),
      el('p', { id: 'agendaCacheState', className: 'section-status' }),
      el('div', { className: 'button-row' }, [F.button('agendaRefresh', 'BIJWERKEN', { className: 'wide-button' })]),
      el('label', { className: 'switch-row' }, [el('input', { type: 'checkbox', id: 'agendaShowPast' }), el('span', { id: 'agendaPastLabel', textContent: 'Eerdere afspraken' })]),
      el('ul', { id: 'agendaList', className: 'entry-list' }),
      el('p', { id: 'agendaEmpty', className: 'section-status hidden' }),
      el('section', { id: 'agendaDetails', className: 'agenda-details hidden' }, [
        el('h3', { id: 'agendaTitle' }),
        el('p', { id: 'agendaDate' }),
        el('p', { id: 'agendaStatus', className: 'section-status' }),
        el('p', { id: 'agendaLocation' }),
        el('p', { id: 'agendaDescription', className: 'agenda-description' }),
        F.field('Zezododa', el('select', { id: 'agendaSet' })),
        el('div', { className: 'button-row' }, [F.button('agendaLink', 'KOPPELEN'), F.button('agendaOpenSet', 'ZEZODODA OPENEN')]),
      ]),
      el('p', { id: 'agendaResult', className: 'section-status', role: 'status' }),
      el('details', { id: 'agendaFeedSection', className: 'settings-subsection' }, [
        el('summary', { textContent: 'Agendafeed en ICS-bestand' }),
        F.field('Adres van de DIVADI-agendafeed', el('input', { type: 'password', id: 'agendaFeedUrl', autocomplete: 'off' })),
        el('div', { className: 'button-row' }, [F.button('agendaSaveFeed', 'FEED OPSLAAN')]),
        F.field('ICS-bestand', el('input', { type: 'file', id: 'agendaFile', accept: '.ics,text/calendar' })),
        el('div', { className: 'button-row' }, [F.button('agendaImport', 'ICS IMPORTEREN')]),
      ]),
    );
  }

  window.initAgendaControls = function initAgendaControls(options) {
    var read = options.read;
    var api = options.api;
    var action = options.action;
    var isBusy = options.isBusy;
    var workspaces = options.workspaces;
    var host = $('agendaWorkspace');
    if (!host) return { render: function () {} };
    build(host);
    var refreshing = false;
    var selected = null;
    var draft = null;
    var listKey = '';

    function view() {
      return read() || {};
    }

    function result(text) {
      $('agendaResult').textContent = text;
    }

    function online() {
      var cloud = view().cloud || {};
      return Boolean(cloud.configured && cloud.enabled);
    }

    function headsOf(id) {
      return (view().item_heads || {})['agenda:' + id] || [];
    }

    function setExists(id) {
      return (view().sets || []).some(function (set) {
        return set.id === id;
      });
    }

    function chosenEvent() {
      return (view().agenda || []).filter(function (event) {
        return event.id === selected;
      })[0] || null;
    }

    function renderStates() {
      var v = view();
      $('agendaFeedState').textContent = online() || v.agenda_automatic ? texts.automatic : v.agenda_configured ? texts.feedStored : texts.nothing;
      var refreshedAt = v.agenda_refreshed_at ? new Date(v.agenda_refreshed_at) : null;
      $('agendaCacheState').textContent = refreshedAt && !isNaN(refreshedAt.getTime())
        ? texts.stored + refreshedAt.toLocaleString('nl-NL')
        : (v.agenda || []).length ? texts.storedOld : texts.none;
      $('agendaRefresh').disabled = !(online() || v.agenda_configured) || refreshing || isBusy();
    }

    function renderList() {
      var now = new Date();
      var all = sorted(view().agenda || []);
      var past = all.filter(function (event) {
        return isPast(event, now);
      });
      var showPast = $('agendaShowPast').checked;
      var shown = showPast ? all : all.filter(function (event) {
        return !isPast(event, now);
      });
      $('agendaPastLabel').textContent = 'Eerdere afspraken' + (past.length ? ' (' + past.length + ')' : '');
      if (!shown.some(function (event) {
        return event.id === selected;
      })) selected = shown.length ? shown[0].id : null;
      var empty = $('agendaEmpty');
      empty.textContent = shown.length ? '' : past.length ? texts.noneComing : texts.noneYet;
      empty.classList.toggle('hidden', shown.length > 0);
      var key = JSON.stringify([shown, selected, isBusy()]);
      if (key === listKey) return;
      listKey = key;
      var list = $('agendaList');
      list.replaceChildren.apply(list, shown.map(function (event) {
        var line = event.title + ' · ' + dateLabel(event) + (event.cancelled ? texts.cancelled : '') + (event.source_present === false ? texts.vanished : '');
        var pick = F.button('', line, {
          className: 'agenda-entry' + (event.id === selected ? ' selected' : ''),
          data: { event: event.id },
          onclick: function () {
            selected = event.id;
            render();
          },
        });
        if (event.id === selected) pick.setAttribute('aria-current', 'true');
        return el('li', {}, [pick]);
      }));
    }

    function renderDetails() {
      var event = chosenEvent();
      $('agendaDetails').classList.toggle('hidden', !event);
      if (!event) return;
      $('agendaTitle').textContent = event.title;
      $('agendaDate').textContent = dateLabel(event);
      $('agendaStatus').textContent = event.cancelled ? texts.cancelledStatus : event.source_present === false ? texts.vanishedStatus : '';
      $('agendaLocation').textContent = event.location || '';
      $('agendaDescription').textContent = event.description || '';
      var choices = [['', texts.noSet]].concat((view().sets || []).map(function (set) {
        return [set.id, set.name];
      }));
      if (event.set_id && !setExists(event.set_id)) choices.push([event.set_id, texts.setMissing]);
      var select = $('agendaSet');
      if (!F.focusedIn(select)) {
        F.fill(select, choices);
        select.value = draft && draft.id === event.id ? draft.value : event.set_id || '';
      }
      $('agendaOpenSet').disabled = isBusy() || !event.set_id || !setExists(event.set_id);
      $('agendaLink').disabled = isBusy();
    }

    function render() {
      if (!read()) return;
      renderStates();
      renderList();
      renderDetails();
    }

    async function link() {
      var event = chosenEvent();
      if (!event) return;
      var own = draft && draft.id === event.id ? draft : null;
      var value = own ? own.value : $('agendaSet').value;
      var reply = await action('agenda/link_set', { id: event.id, set_id: value || null, heads: own ? own.heads : headsOf(event.id) });
      if (reply) draft = null;
      result(reply ? texts.linked : $('notice').textContent);
    }

    async function openSet() {
      var event = chosenEvent();
      if (!event || !event.set_id || !setExists(event.set_id)) return;
      if (await action('set/select', { id: event.set_id })) workspaces.close();
    }

    async function refreshAgenda() {
      if (refreshing) return;
      refreshing = true;
      result(texts.fetching);
      render();
      try {
        await api('agenda/refresh');
        await action('state', {});
        result(texts.refreshed);
      } catch (error) {
        result(F.messageOf(error) + texts.keptAfterFailure);
      } finally {
        refreshing = false;
        render();
      }
    }

    async function saveFeed() {
      var url = $('agendaFeedUrl').value.trim();
      if (!url) {
        result(texts.needFeed);
        return;
      }
      var reply = await action('agenda/feed', { url: url });
      if (!reply) {
        result($('notice').textContent);
        return;
      }
      $('agendaFeedUrl').value = '';
      refreshAgenda();
    }

    async function importFile() {
      var file = $('agendaFile').files[0];
      if (!file || file.size > maxFileBytes) {
        result(texts.fileLimit);
        return;
      }
      try {
        var ics = await file.text();
        var fresh = await api('state');
        var body = { ics: ics, heads: (fresh.state || fresh).item_heads || {}, fetched_at: new Date().toISOString() };
        await api('agenda/preview_ics', body);
        var reply = await action('agenda/import_ics', body);
        result(reply ? texts.imported : $('notice').textContent);
      } catch (error) {
        result(F.messageOf(error));
      }
    }

    $('agendaShowPast').addEventListener('change', render);
    $('agendaSet').addEventListener('change', function (event) {
      var chosen = chosenEvent();
      if (chosen) draft = { id: chosen.id, value: event.target.value, heads: headsOf(chosen.id) };
    });
    $('agendaLink').addEventListener('click', link);
    $('agendaOpenSet').addEventListener('click', openSet);
    $('agendaRefresh').addEventListener('click', refreshAgenda);
    $('agendaSaveFeed').addEventListener('click', saveFeed);
    $('agendaImport').addEventListener('click', importFile);

    return { render: render };
  };
})();
