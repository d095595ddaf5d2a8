// The agenda workspace in Chromium against the real headless program: the
// stored appointments as the page lists them, a set list linked to an
// appointment and opened from it, and the feed and import refusals.

import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, saveScreenshot } from './support/browser.mjs';
import { startDivadi } from './support/divadi.mjs';

const setId = '11111111-1111-4111-8111-111111111111';
const goneSetId = '22222222-2222-4222-8222-222222222222';
const songId = '33333333-3333-4333-8333-333333333333';

// The id the program derives for an appointment from its calendar uid.
function eventId(uid) {
  const bytes = createHash('sha256').update(`divadi:bandhelper:ical-agenda-1:${uid}`).digest().subarray(0, 16);
  bytes[6] = (bytes[6] & 0x0f) | 0x50;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = bytes.toString('hex');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

function appointment(uid, fields) {
  return {
    id: eventId(uid), uid, title: uid, location: '', description: '', all_day: false, zone: 'Europe/Amsterdam',
    cancelled: false, source_present: true, set_id: null, source_fields: {}, ...fields,
  };
}

const appointments = [
  appointment('repetitie', { title: 'Repetitie', start: '2030-05-10T17:00:00Z', end: '2030-05-10T20:00:00Z', location: 'Zaal 2', description: 'Neem <b>kabels</b> mee' }),
  appointment('festival', { title: 'Festival', all_day: true, start: '2030-06-10', end: '2030-06-12' }),
  appointment('markt', { title: 'Markt', all_day: true, start: '2030-07-01', end: '2030-07-02', cancelled: true }),
  appointment('verdwenen', { title: 'Verdwenen', start: '2031-01-01T18:00:00Z', end: '2031-01-01T19:00:00Z', source_present: false, set_id: goneSetId }),
  appointment('vroeger', { title: 'Vroeger', start: '2020-01-01T18:00:00Z', end: '2020-01-01T19:00:00Z' }),
];

function show(divadi, path, body = {}) {
  return divadi.invoke('show_api', { path, body });
}

// The agenda tab of a library that may hold no appointment yet.
async function openAgendaPage(t, browser, divadi) {
  const page = await browser.newPage(t);
  await page.goto(divadi.pageUrl);
  await page.waitForFunction(() => !document.getElementById('settings').disabled);
  await page.click('#settings');
  await page.click('[data-tab="agenda"]');
  await page.waitForSelector('#agendaFile', { state: 'attached' });
  return page;
}

async function openAgenda(t, browser, divadi) {
  const page = await openAgendaPage(t, browser, divadi);
  await page.waitForFunction(() => document.querySelectorAll('#agendaList li').length > 0);
  return page;
}

function entries(page) {
  return page.evaluate(() => [...document.querySelectorAll('#agendaList li')].map((row) => row.textContent));
}

async function resultAfter(page, run) {
  await page.locator('#agendaResult').evaluate((line) => {
    line.textContent = '';
  });
  await run();
  await page.waitForFunction(() => !['', 'Agenda ophalen…'].includes(document.getElementById('agendaResult').textContent));
  return page.locator('#agendaResult').textContent();
}

describe('agenda screen', () => {
  let divadi;
  let browser;

  before(async () => {
    divadi = await startDivadi();
    await show(divadi, 'song/edit', { song: { id: songId, title: 'Alpha' }, heads: [] });
    await show(divadi, 'set/save', { set: { id: setId, name: 'Optreden', songs: [songId], breaks: [] }, heads: [] });
    await show(divadi, 'agenda/cache', { cache: { events: appointments, fetched_at: '2026-12-15T10:00:00Z' } });
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await divadi?.stop();
  });

  // Upcoming appointments by start, all-day ranges with their last day, and
  // the past and vanished ones only on request.
  test('appointments are listed with their dates and marks', async (t) => {
    const page = await openAgenda(t, browser, divadi);
    assert.deepEqual(await entries(page), [
      'Repetitie · 10 mei 2030, 19:00 – 22:00',
      'Festival · 10 jun 2030 t/m 11 jun 2030 · hele dag',
      'Markt · 1 jul 2030 · hele dag · geannuleerd',
    ]);
    assert.equal(await page.textContent('#agendaPastLabel'), 'Eerdere afspraken (2)');
    assert.equal(await page.textContent('#agendaFeedState'), 'De bandagenda wordt automatisch bijgewerkt via je bestaande bandkoppeling.');
    assert.match(await page.textContent('#agendaCacheState'), /^Opgeslagen op dit apparaat · bijgewerkt /);
    assert.equal(await page.textContent('#agendaDescription'), 'Neem <b>kabels</b> mee');

    await page.check('#agendaShowPast');
    assert.deepEqual((await entries(page)).slice(4), ['Verdwenen · 1 jan 2031, 19:00 – 20:00 · niet meer in bronagenda']);
    assert.equal((await entries(page))[0], 'Vroeger · 1 jan 2020, 19:00 – 20:00');
    await page.click('#agendaList li:last-child button');
    assert.equal(await page.textContent('#agendaStatus'), 'Niet meer in de bronagenda; bewaard op dit apparaat.');
    assert.equal(await page.locator('#agendaSet option:checked').textContent(), 'Gekoppelde zezododa ontbreekt');
    assert.equal(await page.isDisabled('#agendaOpenSet'), true);
  });

  // The link is stored with the appointment and opens the set list.
  test('an appointment is linked to a set list and opens it', async (t) => {
    const page = await openAgenda(t, browser, divadi);
    await page.click('#agendaList li:first-child button');
    assert.equal(await page.isDisabled('#agendaOpenSet'), true);
    await page.selectOption('#agendaSet', setId);
    assert.equal(await resultAfter(page, () => page.click('#agendaLink')), 'Zezododakoppeling opgeslagen.');
    const stored = (await show(divadi, 'state')).agenda.find((event) => event.uid === 'repetitie');
    assert.equal(stored.set_id, setId);
    assert.equal(await page.locator('#agendaSet option:checked').textContent(), 'Optreden');
    await saveScreenshot(page, 'agenda');

    await page.click('#agendaOpenSet');
    await page.waitForSelector('#panel.hidden', { state: 'attached' });
    assert.equal((await show(divadi, 'state')).active_set, setId);
    assert.equal(await page.inputValue('#setSelect'), setId);
  });

  // What the program cannot do here is said, and the stored agenda stays.
  test('feed and import refusals keep the stored agenda', async (t) => {
    const page = await openAgenda(t, browser, divadi);
    await page.click('#agendaFeedSection > summary');
    assert.equal(await page.getAttribute('#agendaFeedUrl', 'type'), 'password');
    assert.equal(await resultAfter(page, () => page.click('#agendaSaveFeed')), 'Plak eerst het adres van de DIVADI-agendafeed.');
    await page.fill('#agendaFeedUrl', 'https://elders.example/feed.ics');
    assert.equal(await resultAfter(page, () => page.click('#agendaSaveFeed')), 'Gebruik de HTTPS-agendafeed van divadi.nl');
    assert.equal(await page.inputValue('#agendaFeedUrl'), 'https://elders.example/feed.ics');
    await page.fill('#agendaFeedUrl', 'https://divadi.nl/agenda/feed.ics?sleutel=abc');
    assert.equal(
      await resultAfter(page, () => page.click('#agendaSaveFeed')),
      'Agenda niet bereikbaar; lokaal opgeslagen afspraken blijven beschikbaar Je opgeslagen agenda blijft beschikbaar.',
    );
    assert.equal(await page.inputValue('#agendaFeedUrl'), '');
    assert.equal((await show(divadi, 'state')).agenda_configured, true);
    assert.equal(await resultAfter(page, () => page.click('#agendaImport')), 'Kies een ICS-bestand van maximaal 2 MiB.');
    assert.equal((await entries(page)).length, 3);
  });
});

describe('agenda import', () => {
  let divadi;
  let browser;

  before(async () => {
    divadi = await startDivadi();
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await divadi?.stop();
  });

  // A calendar file as a calendar program exports it, into a library without
  // an online agenda: its appointments are listed as the file gives them.
  test('an iCalendar file is taken over', async (t) => {
    const page = await openAgendaPage(t, browser, divadi);
    const ics = [
      'BEGIN:VCALENDAR', 'VERSION:2.0', 'PRODID:-//Band//Agenda 1.0//NL', 'X-WR-TIMEZONE:Europe/Amsterdam',
      'BEGIN:VTIMEZONE', 'TZID:Europe/Amsterdam', 'BEGIN:STANDARD', 'DTSTART:19701025T030000',
      'TZOFFSETFROM:+0200', 'TZOFFSETTO:+0100', 'END:STANDARD', 'END:VTIMEZONE',
      'BEGIN:VEVENT', 'UID:concert-2030@band.example', 'DTSTAMP:20300101T100000Z',
      'DTSTART;TZID=Europe/Amsterdam:20300801T200000', 'DTEND;TZID=Europe/Amsterdam:20300801T230000',
      'SUMMARY:Concert\\, Vondelpark', 'LOCATION:Openluchttheater', 'END:VEVENT',
      'BEGIN:VEVENT', 'UID:kerstborrel-2030@band.example', 'DTSTAMP:20300101T100000Z',
      'DTSTART;VALUE=DATE:20301220', 'SUMMARY:Kerstborrel', 'END:VEVENT',
      'END:VCALENDAR', '',
    ].join('\r\n');
    await page.click('#agendaFeedSection > summary');
    await page.setInputFiles('#agendaFile', { name: 'band.ics', mimeType: 'text/calendar', buffer: Buffer.from(ics) });
    assert.equal(
      await resultAfter(page, () => page.click('#agendaImport')),
      'Agenda overgenomen; bestaande zezododakoppelingen zijn behouden.',
    );
    await page.waitForFunction(() => document.querySelectorAll('#agendaList li').length === 2);
    assert.deepEqual(await entries(page), [
      'Concert, Vondelpark · 1 aug 2030, 20:00 – 23:00',
      'Kerstborrel · 20 dec 2030 · hele dag',
    ]);
    const agenda = (await show(divadi, 'state')).agenda;
    assert.deepEqual(agenda.map((event) => [event.start, event.end]).sort(), [
      ['2030-08-01T18:00:00Z', '2030-08-01T21:00:00Z'],
      ['2030-12-20', '2030-12-21'],
    ]);
  });
});
