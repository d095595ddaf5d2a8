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

// A mixer bridge of the test: ready after its reconnect when `answers`.
class FakeMixer extends EventTarget {
  ready = false;
  suspended = false;
  closed = false;
  epoch = null;
  member = 'Sanne';
  writable = true;
  sent = [];
  constructor(namespace, answers = true) {
    super();
    this.target = { namespace };
    this.answers = answers;
  }
  async reconnect() {
    this.ready = this.answers && !this.closed && !this.suspended;
    if (this.ready) this.epoch = 'm1';
    this.dispatchEvent(new Event('status'));
  }
  suspend(flag) {
    this.suspended = flag;
    if (flag) this.ready = false;
  }
  disconnect() {
    this.closed = true;
    this.ready = false;
  }
  async request(path, body) {
    this.sent.push([path, body]);
    return { mix: body.tool };
  }
}

test('mixer requests go out through a second bridge, woken and connected when needed', async () => {
  const events = new EventTarget();
  const routes = [];
  events.addEventListener('mirl-route', () => routes.push('route'));
  const opened = [];
  const mixers = [new FakeMixer('band-1')];
  const primary = { ready: true, epoch: 'e1', member: 'library', writable: false, target: { namespace: 'band-1' } };
  const cross = createCross({
    primary,
    library: { digest: async () => 'd1' },
    api: async () => {},
    read: () => ({}),
    follow: async () => {},
    sync: async () => {},
    openBridge: (service) => (opened.push(service), mixers[0]),
    events,
  });
  const before = cross.identity();
  const q = { op: 'read', tool: 'read_my_mix', input: {} };
  assert.deepEqual(await cross.request('mixlane', q), { mix: 'read_my_mix' });
  assert.deepEqual(opened, ['mix']);
  assert.deepEqual(mixers[0].sent, [['assistant/tool', q]]);
  assert.notEqual(cross.identity(), before, 'the mixer connection is part of the identity');
  assert.deepEqual(JSON.parse(cross.identity())[1], ['mix', true, 'm1', 'Sanne', true]);
  assert.deepEqual(routes, ['route']);

  // Asleep it lets go; the next request wakes and reconnects it, a page
  // hide closes it and a request opens it again.
  events.dispatchEvent(new Event('divadi-idle'));
  assert.equal(mixers[0].suspended, true);
  await cross.request('mixlane', q);
  assert.equal(mixers[0].suspended, false);
  events.dispatchEvent(new Event('pagehide'));
  assert.equal(mixers[0].closed, true);
  await cross.request('mixlane', q);
  assert.equal(mixers[0].sent.length, 3);
  assert.deepEqual(opened, ['mix']);

  mixers[0].ready = false;
  mixers[0].answers = false;
  await assert.rejects(cross.request('mixlane', q), /^Error: Open Mixlane in deze browser, meld je aan en kies je eigen naam\.$/);
  mixers[0].answers = true;
  mixers[0].target.namespace = 'band-2';
  await assert.rejects(cross.request('mixlane', q), /^Error: De twee webapps zijn aan verschillende bands gekoppeld\.$/);
  assert.equal(mixers[0].sent.length, 3);
});

test("app_status diagnose: the page's own report in a browser, none without the support module", async () => {
  const base = { local: () => 'run', run: async () => ({ content: 'base' }), current: () => null };
  const asked = [];
  const report = { protocol: 'divadi-diagnose-1' };
  const diagnose = async (device) => (asked.push(device), report);
  const web = tools({ base, identity: () => 'x', request: async () => ({}), web: true, diagnose });
  assert.deepEqual(await web.run({ name: 'app_status', input: { detail: 'diagnose', device: '' } }), { content: JSON.stringify(report) });
  assert.deepEqual(await web.run({ name: 'app_status', input: { detail: 'diagnose', device: 'Piano' } }), {
    content: 'Een webdiagnose gaat alleen over deze webapp.',
    is_error: true,
  });
  const desktop = tools({ base, identity: () => 'x', request: async () => ({}), diagnose });
  assert.equal((await desktop.run({ name: 'app_status', input: { detail: 'diagnose', device: 'Piano' } })).content, JSON.stringify(report));
  assert.deepEqual(asked, ['', 'Piano']);
  const missing = tools({ base, identity: () => 'x', request: async () => ({}), diagnose: async () => null });
  assert.deepEqual(await missing.run({ name: 'app_status', input: { detail: 'diagnose', device: '' } }), { content: 'Diagnose is nog niet gereed.', is_error: true });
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
