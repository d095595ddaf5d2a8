// The assistant's tool sets: the cross-app checks, the read views, the
// browser's proposals with their ticket, life and fence, and the shared
// tools' rule that a card is confirmed once by the connection that saw it.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { createAvailability } from '../src/mirl/availability.js';
import { createCross, stepIndex } from '../src/mirl/cross-web.js';
import { setView, setlist } from '../src/mirl/read-views.js';
import { tools, validate } from '../src/mirl/shared-tools.js';

const reason = 'Op verzoek';

test('cross-app inputs: exact members and their own texts', () => {
  const cases = [
    ['read_agenda', null, 'Object verwacht.'],
    ['read_agenda', { days: 121 }, 'Kies 1 t/m 120 dagen.'],
    ['read_agenda', { days: 7, x: 1 }, 'Kies 1 t/m 120 dagen.'],
    ['app_status', { detail: 'status', device: 'Piano' }, 'Ongeldige status- of diagnosevraag.'],
    ['app_status', { detail: 'diagnose', device: 'Piano' }, null],
    ['read_my_mix', { a: 1 }, 'Geen velden verwacht.'],
    ['read_setlist', { scope: 'alles' }, 'Ongeldige zezododaweergave.'],
    ['read_mixer', { section: 'channel', channel: 0 }, 'Ongeldige mixerleesvraag.'],
    ['follow_song', { enabled: 'ja', reason }, 'Ongeldige volgkeuze.'],
    ['setlist_navigation', { action: 'next', id: 'x', reason }, 'Ongeldige nummerkeuze.'],
    ['setlist_navigation', { action: 'song', id: 'x', reason }, null],
    ['propose_my_mix_change', { channel: 17, kind: 'pan', reason, value: 3 }, 'Ongeldige persoonlijke mixwijziging.'],
    // Tools outside the cross-app set keep the core's texts.
    ['set_display_setting', { setting: 'lyrics_font_px', value: '7' }, 'Kies 8 t/m 48 px.'],
  ];
  for (const [name, input, expected] of cases) assert.equal(validate(name, input), expected, `${name} ${JSON.stringify(input)}`);
});

test('a set view puts its breaks before their songs, clamped to the end', () => {
  const songs = [{ id: 'a', title: 'A' }, { id: 'b', title: 'B' }];
  const view = setView(
    { id: 's', name: 'Avond', songs: ['a', 'b', 'c'], breaks: [{ before_index: 1, duration_seconds: 600 }, { before_index: 9, name: 'Einde', excluded: true }] },
    songs,
  );
  assert.deepEqual(view.volgorde, [
    { id: 'a', nummer: 'A' },
    { pauze: 'Pauze', duur_s: 600, telt_niet_mee: false },
    { id: 'b', nummer: 'B' },
    { id: 'c', nummer: '(onbekend nummer)' },
    { pauze: 'Einde', duur_s: 0, telt_niet_mee: true },
  ]);
  assert.deepEqual(setlist('huidig_nummer', { songs, current: 'b', current_index: 1 }), {
    huidig_nummer: { id: 'b', titel: 'B' },
    positie: 1,
    zezododa: 'Alle nummers',
  });
});

test('next and previous step round the list; no index starts at its end', () => {
  assert.equal(stepIndex('previous', null, 5), 4);
  assert.equal(stepIndex('next', null, 5), 0);
  assert.equal(stepIndex('next', 4, 5), 0);
  assert.equal(stepIndex('previous', 0, 5), 4);
});

// A browser page of three songs whose selections are recorded.
function page() {
  const view = { songs: ['a', 'b', 'c'].map((id) => ({ id, title: id.toUpperCase() })), playback_songs: ['a', 'b', 'c'], current: 'a', current_index: 0, sets: [] };
  const calls = [];
  let clock = 1000;
  const primary = { ready: true, epoch: 'e1', member: 'Anna', writable: true, reconnect: async () => {} };
  const cross = createCross({
    primary,
    library: { digest: async () => 'd1' },
    api: async (path, body) => calls.push([path, body]),
    read: () => view,
    follow: async () => {},
    sync: async () => {},
    now: () => clock,
  });
  return { view, calls, cross, primary, pass: (ms) => (clock += ms) };
}

const navigate = (action, id = '') => ({ op: 'prepare', tool: 'setlist_navigation', input: { action, id, reason } });
const expired = /^Error: Voorstel verlopen of gegevens veranderd; niets uitgevoerd\.$/;

test('a browser proposal runs once, within 45 s, while the show stands where it stood', async () => {
  const { view, calls, cross, primary, pass } = page();
  const card = await cross.request('setlist', navigate('previous'));
  assert.equal(card.title, 'Kiezen: C');
  assert.deepEqual(card.warnings, ['Geen MIDI op dit webapparaat. Voorstel vervalt na 45 seconden.']);
  assert.equal(await cross.request('setlist', { op: 'execute', ticket: card.ticket }), 'Uitgevoerd op deze webapp. Geen opdracht naar de native nummerleider of MIDI.');
  assert.deepEqual(calls, [['song/select', { id: 'c', index: 2 }]]);
  await assert.rejects(cross.request('setlist', { op: 'execute', ticket: card.ticket }), expired);

  const late = await cross.request('setlist', navigate('next'));
  pass(45_001);
  await assert.rejects(cross.request('setlist', { op: 'execute', ticket: late.ticket }), expired);

  const moved = await cross.request('setlist', navigate('next'));
  view.current = 'b';
  await assert.rejects(cross.request('setlist', { op: 'execute', ticket: moved.ticket }), expired);

  const other = await cross.request('setlist', navigate('next'));
  primary.epoch = 'e2';
  await assert.rejects(cross.request('setlist', { op: 'execute', ticket: other.ticket }), expired);
  assert.equal(calls.length, 1);

  await assert.rejects(cross.request('setlist', navigate('song', 'zz')), /Nummer ontbreekt/);
  view.network = { following_live: true };
  await assert.rejects(cross.request('setlist', navigate('next')), /Kies eerst Zelf bedienen/);
  await assert.rejects(cross.request('mixlane', { op: 'read', tool: 'read_my_mix', input: {} }), /Open Mixlane in deze browser/);
  await assert.rejects(cross.request('setlist', { op: 'read', tool: 'read_setlist' }), /Ongeldige leesactie/);
});

test('shared tools: writes only through a card, confirmed once by the same connection', async () => {
  const asked = [];
  let identity = 'one';
  const base = { local: () => 'run', run: async () => ({ content: 'base' }), current: () => null };
  const set = tools({
    base,
    identity: () => identity,
    request: async (target, q) => (asked.push([target, q.op]), q.op === 'prepare' ? { ticket: '7', title: 'Kiezen: B' } : 'ok'),
  });
  const call = { id: 'c1', name: 'setlist_navigation', input: { action: 'song', id: 'b', reason } };
  assert.equal(set.local(call.name, call.input), 'card');
  assert.deepEqual(await set.run(call), { content: 'Alleen uitvoeren via de bevestigingskaart.', is_error: true });
  await set.card(call);
  assert.deepEqual(await set.confirm(call), { content: 'ok' });
  assert.equal((await set.confirm(call)).is_error, true);
  await set.card(call);
  identity = 'two';
  assert.equal((await set.confirm(call)).content, 'Voorstel verlopen of verbinding/gebruiker gewijzigd. Niets uitgevoerd.');
  assert.deepEqual(asked, [['setlist', 'prepare'], ['setlist', 'execute'], ['setlist', 'prepare']]);
});

test('availability: an answer to a question asked before a hide is never shown', async () => {
  const outcomes = [];
  const answers = [];
  const availability = createAvailability({
    check: () => new Promise((resolve) => answers.push(resolve)),
    change: (outcome) => outcomes.push(outcome.usable),
  });
  const before = availability.refresh();
  await new Promise((resolve) => setTimeout(resolve));
  availability.hide();
  const after = availability.refresh();
  answers[0]({ ready: true });
  await new Promise((resolve) => setTimeout(resolve));
  // Both wait for the question of the new epoch.
  assert.equal(answers.length, 2);
  answers[1]({ ready: false });
  await Promise.all([before, after]);
  assert.deepEqual(outcomes, [false, false, false]);
});
