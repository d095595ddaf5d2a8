// The rules of the agenda screen: the date labels in Dutch, which
// appointments are past, their order, and the texts of the state lines,
// the list entries and the set choice.
export const texts = {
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
  past: 'Eerdere afspraken',
};

// All-day dates are read at noon UTC, so that no zone moves them to
// another day.
function noon(date) {
  return new Date(date + 'T12:00:00Z');
}

function dayText(date) {
  return new Intl.DateTimeFormat('nl-NL', { dateStyle: 'medium', timeZone: 'UTC' }).format(noon(date));
}

export function dayBefore(date) {
  const day = noon(date);
  day.setUTCDate(day.getUTCDate() - 1);
  return day.toISOString().slice(0, 10);
}

// An unknown zone name falls back to UTC rather than failing the list.
export function zoneOf(event) {
  try {
    new Intl.DateTimeFormat('nl-NL', { timeZone: event.zone });
    return event.zone;
  } catch {
    return 'UTC';
  }
}

// An all-day end is exclusive: the last day shown is the one before it.
export function dateLabel(event) {
  if (event.all_day) {
    const last = dayBefore(event.end);
    return dayText(event.start) + (last !== event.start ? ' t/m ' + dayText(last) : '') + ' · hele dag';
  }
  const zone = zoneOf(event);
  const start = new Intl.DateTimeFormat('nl-NL', { dateStyle: 'medium', timeStyle: 'short', timeZone: zone }).format(new Date(event.start));
  if (event.end === event.start) return start;
  return start + ' – ' + new Intl.DateTimeFormat('nl-NL', { timeStyle: 'short', timeZone: zone }).format(new Date(event.end));
}

function todayIn(zone, now) {
  return new Intl.DateTimeFormat('en-CA', { year: 'numeric', month: '2-digit', day: '2-digit', timeZone: zone }).format(now);
}

// One that vanished from its source is past wherever it lies.
export function isPast(event, now) {
  if (event.source_present === false) return true;
  if (!event.all_day) return new Date(event.end).getTime() < now.getTime();
  return todayIn(zoneOf(event), now) >= event.end;
}

export function sorted(events) {
  return events.slice().sort((a, b) => {
    if (a.start !== b.start) return a.start < b.start ? -1 : 1;
    return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
  });
}

// The list as shown: sorted, past ones only when asked for; `past` counts
// them either way.
export function listed(events, now, showPast) {
  const all = sorted(events);
  const past = all.filter((event) => isPast(event, now));
  return { shown: showPast ? all : all.filter((event) => !isPast(event, now)), past: past.length };
}

export function emptyText(shown, past) {
  if (shown) return '';
  return past ? texts.noneComing : texts.noneYet;
}

export function pastLabel(past) {
  return texts.past + (past ? ' (' + past + ')' : '');
}

export function entryLine(event) {
  return event.title + ' · ' + dateLabel(event) + (event.cancelled ? texts.cancelled : '') + (event.source_present === false ? texts.vanished : '');
}

export function statusText(event) {
  if (event.cancelled) return texts.cancelledStatus;
  return event.source_present === false ? texts.vanishedStatus : '';
}

// The feed line; `online` is the band's online link, on and set up.
export function feedState(view, online) {
  if (online || view.agenda_automatic) return texts.automatic;
  return view.agenda_configured ? texts.feedStored : texts.nothing;
}

export function cacheState(view) {
  const refreshedAt = view.agenda_refreshed_at ? new Date(view.agenda_refreshed_at) : null;
  if (refreshedAt && !isNaN(refreshedAt.getTime())) return texts.stored + refreshedAt.toLocaleString('nl-NL');
  return (view.agenda || []).length ? texts.storedOld : texts.none;
}

// A link to a set that is gone stays visible as such, not as "none".
export function setChoices(event, sets) {
  const choices = [['', texts.noSet], ...sets.map((set) => [set.id, set.name])];
  if (event.set_id && !sets.some((set) => set.id === event.set_id)) choices.push([event.set_id, texts.setMissing]);
  return choices;
}
