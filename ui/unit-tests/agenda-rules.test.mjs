// The rules of the agenda screen: date labels, which appointments are
// past (all-day ones by the date in their own zone), the order and the
// set choice.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { cacheState, dateLabel, dayBefore, emptyText, feedState, isPast, listed, setChoices, sorted, zoneOf } from '../src/agenda/agenda-rules.js';

test('an all-day end is exclusive: one day alone, more joined by t/m', () => {
  const cases = [
    [{ all_day: true, start: '2024-05-10', end: '2024-05-11' }, '10 mei 2024 · hele dag'],
    [{ all_day: true, start: '2024-05-10', end: '2024-05-12' }, '10 mei 2024 t/m 11 mei 2024 · hele dag'],
    [{ all_day: true, start: '2024-12-31', end: '2025-01-02' }, '31 dec 2024 t/m 1 jan 2025 · hele dag'],
  ];
  for (const [event, label] of cases) assert.equal(dateLabel(event), label);
});

test('the day before crosses months, leap days and years', () => {
  for (const [date, before] of [['2024-03-01', '2024-02-29'], ['2023-03-01', '2023-02-28'], ['2025-01-01', '2024-12-31'], ['2024-05-11', '2024-05-10']]) {
    assert.equal(dayBefore(date), before);
  }
});

test('timed appointments show in their own zone, an unknown zone as UTC', () => {
  const start = '2024-05-10T18:00:00Z';
  assert.equal(dateLabel({ start, end: '2024-05-10T20:30:00Z', zone: 'Europe/Amsterdam' }), '10 mei 2024, 20:00 – 22:30');
  assert.equal(dateLabel({ start, end: start, zone: 'Nergens/Stad' }), '10 mei 2024, 18:00');
  assert.equal(zoneOf({ zone: 'Nergens/Stad' }), 'UTC');
  assert.equal(zoneOf({ zone: 'America/New_York' }), 'America/New_York');
});

test('past: vanished ones always, timed ones by their end, all-day ones by the date in their zone', () => {
  // 23:30 UTC on 10 May is already 11 May in Amsterdam, still 10 May in New York.
  const now = new Date('2024-05-10T23:30:00Z');
  const cases = [
    [{ source_present: false, start: '2030-01-01T10:00:00Z', end: '2030-01-01T11:00:00Z' }, true],
    [{ start: '2024-05-10T20:00:00Z', end: '2024-05-10T23:00:00Z' }, true],
    [{ start: '2024-05-10T20:00:00Z', end: '2024-05-10T23:30:00Z' }, false],
    [{ all_day: true, start: '2024-05-10', end: '2024-05-11', zone: 'Europe/Amsterdam' }, true],
    [{ all_day: true, start: '2024-05-10', end: '2024-05-11', zone: 'America/New_York' }, false],
    [{ all_day: true, start: '2024-05-10', end: '2024-05-11', zone: 'Nergens/Stad' }, false],
  ];
  for (const [event, past] of cases) assert.equal(isPast(event, now), past, JSON.stringify(event));
});

test('appointments sort by start text, then by id; past ones show only when asked', () => {
  const events = [
    { id: 'b', start: '2024-06-01', end: '2024-06-02', all_day: true },
    { id: 'a', start: '2024-06-01', end: '2024-06-02', all_day: true },
    { id: 'c', start: '2024-01-01', end: '2024-01-02', all_day: true },
  ];
  assert.deepEqual(sorted(events).map((event) => event.id), ['c', 'a', 'b']);
  const now = new Date('2024-03-01T12:00:00Z');
  assert.deepEqual(listed(events, now, false).shown.map((event) => event.id), ['a', 'b']);
  assert.deepEqual(listed(events, now, true).shown.map((event) => event.id), ['c', 'a', 'b']);
  assert.equal(listed(events, now, false).past, 1);
  assert.equal(emptyText(0, 1), 'Geen komende afspraken. Je kunt eerdere afspraken tonen.');
  assert.equal(emptyText(0, 0), 'Nog geen afspraken. Werk de agenda bij of importeer een ICS-bestand.');
  assert.equal(emptyText(2, 1), '');
});

test('a link to a deleted set stays visible as missing', () => {
  const sets = [{ id: 's1', name: 'Zomer' }];
  assert.deepEqual(setChoices({ set_id: 'gone' }, sets), [['', 'Geen zezododa gekoppeld'], ['s1', 'Zomer'], ['gone', 'Gekoppelde zezododa ontbreekt']]);
  assert.deepEqual(setChoices({ set_id: 's1' }, sets), [['', 'Geen zezododa gekoppeld'], ['s1', 'Zomer']]);
});

test('the state lines: the online link or automatic first, then a stored feed', () => {
  const automatic = 'De bandagenda wordt automatisch bijgewerkt via je bestaande bandkoppeling.';
  assert.equal(feedState({ agenda_configured: true }, true), automatic);
  assert.equal(feedState({ agenda_automatic: true }, false), automatic);
  assert.equal(feedState({ agenda_configured: true }, false), 'DIVADI-agenda gekoppeld. Het adres blijft alleen op dit apparaat.');
  assert.equal(feedState({}, false), 'Koppel de agenda of importeer een ICS-bestand.');
  assert.match(cacheState({ agenda_refreshed_at: '2024-05-10T12:00:00Z' }), /^Opgeslagen op dit apparaat · bijgewerkt \S/);
  assert.equal(cacheState({ agenda_refreshed_at: 'nonsense', agenda: [{}] }), 'Opgeslagen afspraken · nog niet rechtstreeks bijgewerkt op dit apparaat.');
  assert.equal(cacheState({}), 'Nog geen agenda op dit apparaat.');
});
