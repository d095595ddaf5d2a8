// The member profile replica against a fake online copy and one shared
// storage: the sync's branches, the conflict and offline failures, the
// journal's checks and the merge of two pages' records.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { MemberProfileReplica } from '../src/profile/replica.js';
import { readFrame } from '../src/profile/journal.js';
import { localValue, onlineTag, journalTag } from '../src/profile/rules.js';
import { statusText } from '../src/profile/status-text.js';
import { identityOfReply } from '../src/profile/desktop-identity.js';
import { cloudAnswer } from '../src/profile/answers.js';
import { browserIdentity, storedTicket } from '../src/profile/browser-identity.js';
import { relayedTransport } from '../src/profile/relayed-transport.js';
import { localIdentity, localJournal, localTransport } from '../src/profile/local-transport.js';
import { directProofText, directTransport } from '../src/profile/direct-transport.js';
import { relayedOrDirect } from '../src/profile/relayed-transport.js';

const ns = 'band-1';
const member = 'Anna';

function memoryStorage() {
  const values = new Map();
  return {
    values,
    get: async (key) => (values.has(key) ? JSON.parse(values.get(key)) : null),
    async update(key, change) {
      const value = change(values.has(key) ? JSON.parse(values.get(key)) : null);
      values.set(key, JSON.stringify(value));
      return JSON.parse(values.get(key));
    },
  };
}

function envelope(revision, data) {
  return { protocol: onlineTag, namespace: ns, member, revision, updated_at: null, data };
}

// The online copy: `get` answers it, `put` takes a write on the right
// revision; `fail` makes the next call throw.
function onlineCopy(revision, data) {
  const online = { current: envelope(revision, data), puts: [], fail: null };
  online.get = async () => {
    if (online.fail) throw online.fail;
    return structuredClone(online.current);
  };
  online.put = async (_ns, _member, sent, { ifMatch }) => {
    online.puts.push({ sent, ifMatch });
    if (online.putFail) throw online.putFail;
    online.current = envelope(online.current.revision + 1, plain(sent.data));
    return structuredClone(online.current);
  };
  return online;
}

// Profile data leaves the replica in prototype-free objects.
const plain = (value) => JSON.parse(JSON.stringify(value));
const prefs = (setlist, more = {}) => ({ preferences: { mix: {}, setlist }, mix_profiles: {}, ...more });

async function replicaOn(online, storage = memoryStorage()) {
  const events = [];
  const replica = new MemberProfileReplica({ storage, transport: online, onEvent: (event) => events.push(event) });
  await replica.setIdentity(` ${ns} `, member);
  return { replica, storage, events };
}

describe('sync', () => {
  test('a first sync against an empty online copy writes the seed and the pending patch on revision 0', async () => {
    const online = onlineCopy(0, prefs({}));
    const { replica } = await replicaOn(online);
    await replica.seed({ preferences: { setlist: { listFont: 14, theme: { choice: 'dark' } } } });
    await replica.edit('preferences', ['setlist', 'listFont'], 18);
    await replica.sync();
    assert.equal(online.puts.length, 1);
    assert.equal(online.puts[0].ifMatch, '"0"');
    assert.deepEqual(plain(online.puts[0].sent.data.preferences.setlist), { listFont: 18, theme: { choice: 'dark' } });
    const snapshot = replica.snapshot();
    assert.equal(snapshot.status, 'ready');
    assert.equal(snapshot.revision, 1);
    assert.equal(snapshot.dirty.length, 0);
  });

  test('an online copy that moved on and holds the pending patch confirms it without a write', async () => {
    const online = onlineCopy(3, prefs({ listFont: 14 }));
    const { replica } = await replicaOn(online);
    await replica.sync();
    await replica.edit('preferences', ['setlist', 'listFont'], 20);
    online.current = envelope(5, prefs({ listFont: 20, lyricFont: 24 }));
    await replica.sync();
    assert.equal(online.puts.length, 0);
    assert.equal(replica.snapshot().revision, 5);
    assert.equal(replica.snapshot().dirty.length, 0);
    assert.equal(replica.snapshot().data.preferences.setlist.lyricFont, 24);
  });

  test('an online copy that moved on without the patch wins and keeps the patch apart', async () => {
    const online = onlineCopy(3, prefs({ listFont: 14 }));
    const { replica } = await replicaOn(online);
    await replica.sync();
    await replica.edit('preferences', ['setlist', 'listFont'], 20);
    online.current = envelope(4, prefs({ listFont: 16 }));
    await replica.sync();
    const snapshot = replica.snapshot();
    assert.equal(snapshot.status, 'recovery');
    assert.equal(snapshot.data.preferences.setlist.listFont, 16);
    assert.deepEqual(snapshot.recovery.map((kept) => [kept.kind, kept.patches[0].value]), [['remote-changed', 20]]);
  });

  test('a 412 whose envelope lacks the pending patch keeps it as one conflict record', async () => {
    const online = onlineCopy(2, prefs({ listFont: 14 }));
    const { replica } = await replicaOn(online);
    await replica.sync();
    await replica.edit('preferences', ['setlist', 'listFont'], 22);
    online.putFail = Object.assign(new Error('stale'), { status: 412, body: { envelope: envelope(3, prefs({ listFont: 12 })) } });
    await replica.sync();
    const snapshot = replica.snapshot();
    assert.equal(snapshot.status, 'conflict');
    assert.equal(snapshot.revision, 3);
    assert.equal(snapshot.data.preferences.setlist.listFont, 12);
    assert.deepEqual(snapshot.recovery.map((kept) => kept.kind), ['compare-and-swap-conflict']);
    assert.equal(snapshot.dirty.length, 0);
    assert.equal(statusText(replica.status()), 'Nieuwste online profiel actief · je eerdere offline wijziging staat bij Bewaarde offline wijziging');
  });

  test('offline with a cached copy takes it as base and keeps the pending patch', async () => {
    const online = onlineCopy(0, prefs({}));
    const { replica } = await replicaOn(online);
    await replica.edit('preferences', ['setlist', 'showChords'], true);
    online.fail = Object.assign(new Error('Geen internet'), { status: 503, cached: envelope(7, prefs({ listFont: 15 })) });
    await replica.sync();
    const snapshot = replica.snapshot();
    assert.equal(snapshot.status, 'offline');
    assert.equal(snapshot.error, 'Geen internet');
    assert.equal(snapshot.confirmed_source, 'bridge-cache');
    assert.deepEqual(plain(snapshot.data.preferences.setlist), { listFont: 15, showChords: true });
    assert.equal(snapshot.dirty.length, 1);
  });

  test('an answer of an identity left meanwhile changes nothing', async () => {
    const online = onlineCopy(1, prefs({ listFont: 13 }));
    let release;
    const get = online.get;
    online.get = () => new Promise((resolve) => (release = () => resolve(get())));
    const { replica } = await replicaOn(online);
    const syncing = replica.sync();
    await replica.setIdentity(ns, 'Bram');
    release();
    await syncing;
    assert.equal(replica.snapshot().member, 'Bram');
    assert.equal(replica.snapshot().revision, null);
  });
});

describe('values', () => {
  test('the forbidden keys, depth and size are refused for local edits', async () => {
    const { replica } = await replicaOn(onlineCopy(0, prefs({})));
    const deep = JSON.parse('['.repeat(26) + ']'.repeat(26));
    const cases = [
      [{ constructor: 1 }, 'Profieldata bevat een niet-toegestane sleutel.'],
      [JSON.parse('{"a":{"__proto__":1}}'), 'Profieldata bevat een niet-toegestane sleutel.'],
      [deep, 'Profieldata is te diep genest.'],
      [Number.NaN, 'Profielwaarde is ongeldig of te groot.'],
      ['x'.repeat(8 * 1024 * 1024), 'Profielwaarde is ongeldig of te groot.'],
    ];
    for (const [value, text] of cases) {
      await assert.rejects(replica.edit('preferences', ['setlist', 'x'], value), { message: text });
    }
    await assert.rejects(replica.edit('other', ['x'], 1), { message: 'Niet-toegestane profielsectie.' });
    for (const path of [[], ['a', ''], ['prototype'], ['x'.repeat(161)], Array(25).fill('a')]) {
      await assert.rejects(replica.edit('preferences', path, 1), { message: 'Ongeldig profielpad.' });
    }
    assert.equal(replica.snapshot().dirty.length, 0);
  });

  test('identity parts are checked and every operation needs one', async () => {
    const replica = new MemberProfileReplica({ storage: memoryStorage(), transport: onlineCopy(0, prefs({})) });
    await assert.rejects(replica.setIdentity('  ', member), { message: 'Ongeldige namespace.' });
    await assert.rejects(replica.setIdentity(ns, 'x'.repeat(161)), { message: 'Ongeldige lid.' });
    assert.throws(() => replica.sync(), { message: 'Meld je eerst met je eigen naam aan.' });
    assert.throws(() => new MemberProfileReplica({ storage: {}, transport: {} }), { message: 'Profielopslag moet get/update ondersteunen.' });
  });

  test('a "__proto__" key of the mixer app round-trips as a plain key', async () => {
    const outside = JSON.parse('{"preferences":{"mix":{},"setlist":{}},"mix_profiles":{"__proto__":{"slot":{"gain":3}},"constructor":1}}');
    const online = onlineCopy(4, outside);
    const { replica, storage } = await replicaOn(online);
    await replica.sync();
    await replica.edit('preferences', ['setlist', 'listFont'], 17);
    await replica.sync();
    const written = online.puts[0].sent.data.mix_profiles;
    assert.deepEqual(Object.keys(written), ['__proto__', 'constructor']);
    assert.equal(Object.getPrototypeOf(written), null);
    assert.equal(JSON.stringify(written.__proto__), '{"slot":{"gain":3}}');
    assert.match([...storage.values.values()][0], /"mix_profiles":\{"__proto__":\{"slot":\{"gain":3\}\},"constructor":1\}/);
    assert.equal({}.slot, undefined);
    assert.equal(Object.prototype.gain, undefined);
    assert.throws(() => localValue(outside), { message: 'Profieldata bevat een niet-toegestane sleutel.' });
  });
});

describe('journal', () => {
  const patch = (more) => ({ id: 'p1', at: 1, section: 'preferences', path: ['setlist', 'listFont'], value: 19, remove: false, base_revision: 2, ...more });
  const frame = (more) => ({ protocol: journalTag, namespace: ns, member, confirmed: null, patches: [patch()], ...more });

  test('frames and patches outside the rules are refused', () => {
    const refused = [
      [frame({ member: 'Bram' }), 'LAN-profieljournal hoort niet bij dit lid of is ongeldig.'],
      [frame({ extra: 1 }), 'LAN-profieljournal hoort niet bij dit lid of is ongeldig.'],
      [frame({ patches: Array(1001).fill(patch()) }), 'LAN-profieljournal hoort niet bij dit lid of is ongeldig.'],
      [frame({ confirmed: { revision: 1, data: { other: {} } } }), 'Bevestigde LAN-profielbasis is ongeldig.'],
      [frame({ confirmed: { revision: -1, data: {} } }), 'Bevestigde LAN-profielbasis is ongeldig.'],
      [frame({ patches: [patch(), patch()] }), 'LAN-profielpatch is ongeldig.'],
      [frame({ patches: [patch({ id: 'a\u0001' })] }), 'LAN-profielpatch is ongeldig.'],
      [frame({ patches: [patch({ value: undefined })] }), 'LAN-profielpatch is ongeldig.'],
      [frame({ patches: [{ ...patch(), base_revision: undefined }] }), 'LAN-profielpatch is ongeldig.'],
      [frame({ patches: [patch({ section: 'x' })] }), 'LAN-profielpatch is ongeldig.'],
      [frame({ patches: [patch({ at: Infinity })] }), 'LAN-profielpatch is ongeldig.'],
    ];
    for (const [raw, text] of refused) assert.throws(() => readFrame(JSON.parse(JSON.stringify(raw)), ns, member), { message: text });
    const cyclic = frame();
    cyclic.patches[0].value = cyclic;
    assert.throws(() => readFrame(cyclic, ns, member), { message: 'Ongeldig LAN-profieljournal.' });
    assert.equal(readFrame(frame(), ns, member).patches[0].value, 19);
  });

  test('a patch on another base is only kept; one on our base is applied and shared back', async () => {
    const online = onlineCopy(2, prefs({ listFont: 14 }));
    const { replica } = await replicaOn(online);
    await replica.sync();
    await replica.ingestLan(frame({ patches: [patch({ base_revision: 1 })] }));
    assert.equal(replica.snapshot().data.preferences.setlist.listFont, 14);
    assert.deepEqual(replica.snapshot().recovery.map((kept) => kept.kind), ['lan-base-mismatch']);
    await replica.ingestLan(frame({ patches: [patch({ id: 'p2' })] }));
    assert.equal(replica.snapshot().data.preferences.setlist.listFont, 19);
    assert.equal(replica.status().state, 'lan-shared');
    assert.equal(statusText(replica.status()), 'Nieuwste online profiel actief · je eerdere offline wijziging staat bij Bewaarde offline wijziging');
    const out = replica.exportLan();
    assert.deepEqual(out.confirmed.revision, 2);
    assert.deepEqual(out.patches.map((sent) => [sent.id, sent.base_revision]), [['p2', 2]]);
    await replica.ingestLan(frame({ patches: [patch({ id: 'p2' })] }));
    assert.equal(replica.snapshot().dirty.length, 1);
  });

  test('a newer confirmed base is taken and what it lacks is kept', async () => {
    const online = onlineCopy(2, prefs({ listFont: 14 }));
    const { replica } = await replicaOn(online);
    await replica.sync();
    await replica.edit('preferences', ['setlist', 'lyricFont'], 30);
    await replica.ingestLan(frame({ confirmed: { revision: 3, data: prefs({ listFont: 21 }) }, patches: [] }));
    const snapshot = replica.snapshot();
    assert.equal(snapshot.confirmed_source, 'trusted-lan');
    assert.equal(snapshot.data.preferences.setlist.listFont, 21);
    assert.deepEqual(snapshot.recovery.map((kept) => kept.kind), ['lan-confirmed-advanced']);
  });
});

describe('two pages on one storage', () => {
  test('edits of both pages on one base are joined and written once', async () => {
    const online = onlineCopy(1, prefs({ listFont: 14 }));
    const storage = memoryStorage();
    const first = (await replicaOn(online, storage)).replica;
    await first.sync();
    const second = (await replicaOn(online, storage)).replica;
    await second.sync();
    await first.edit('preferences', ['setlist', 'listFont'], 18);
    await second.edit('preferences', ['setlist', 'lyricFont'], 24);
    assert.deepEqual(plain(second.snapshot().data.preferences.setlist), { listFont: 18, lyricFont: 24 });
    await second.sync();
    assert.deepEqual(online.current.data.preferences.setlist, { listFont: 18, lyricFont: 24 });
    await first.sync();
    assert.equal(online.puts.length, 1);
    assert.deepEqual(plain(first.snapshot().data.preferences.setlist), { listFont: 18, lyricFont: 24 });
    assert.deepEqual(plain(first.snapshot().recovery), []);
  });

  // The second page takes the first's patch from storage and, with no base
  // under it, keeps it apart at its sync; the first page's next patch on
  // the old base reaches the second page only as a cross-page record.
  test('a page on another base keeps the other page\'s new patch apart', async () => {
    const online = onlineCopy(1, prefs({ listFont: 14 }));
    const storage = memoryStorage();
    const first = (await replicaOn(online, storage)).replica;
    await first.edit('preferences', ['setlist', 'listFont'], 18);
    const second = (await replicaOn(online, storage)).replica;
    await second.sync();
    assert.equal(second.snapshot().dirty.length, 0);
    await first.edit('preferences', ['setlist', 'showChords'], true);
    await second.edit('preferences', ['setlist', 'lyricFont'], 22);
    const kept = second.snapshot().recovery;
    assert.deepEqual(
      kept.map((record) => [record.kind, record.patches.map((patch) => patch.path[1])]),
      [['remote-changed', ['listFont']], ['cross-tab-pending', ['showChords']]],
    );
  });
});

describe('answers', () => {
  test('native replies become envelopes or failures', () => {
    const value = envelope(1, prefs({}));
    assert.equal(cloudAnswer({ status: 200, value }, ns, member), value);
    assert.throws(() => cloudAnswer({ status: 200, value }, ns, 'Bram'), { message: 'Dit online profiel hoort bij een andere gebruiker.' });
    assert.throws(() => cloudAnswer({ status: 409, value }, ns, member), (error) => error.status === 409 && error.envelope === value);
    assert.throws(
      () => cloudAnswer({ status: 503, value: { error: 'Offline' }, cached: value }, ns, member),
      (error) => error.message === 'Offline' && error.cached === value,
    );
    assert.throws(() => cloudAnswer({ status: 500 }, ns, member), { message: 'Je online profiel is nu niet bereikbaar.' });
  });

  test('the desktop identity comes from the value, the cached copy or the envelope', () => {
    const value = envelope(1, {});
    assert.deepEqual(identityOfReply({ status: 200, value }), { namespace: ns, member });
    assert.deepEqual(identityOfReply({ status: 503, value: { error: 'x' }, cached: value }), { namespace: ns, member });
    assert.equal(identityOfReply({ status: 200, value: { ...value, member: '' } }), null);
    assert.equal(identityOfReply({ status: 200, value: { ...value, protocol: 'x' } }), null);
  });
});

describe('relayed through a band device', () => {
  const bridge = (more) => ({ ready: true, epoch: 'e1', target: { root: 'r', namespace: ns, id: 'd' }, ...more });
  const held = { ticket: 't', member };

  test('the relay asks with the ticket and voids an answer after a reconnect', async () => {
    const asked = [];
    const session = bridge({
      async request(path, body) {
        asked.push([path, body]);
        return { status: 200, value: envelope(1, prefs({})) };
      },
    });
    const transport = relayedTransport(session, async () => held);
    assert.equal((await transport.get(ns, member)).revision, 1);
    assert.deepEqual(asked, [['member-profile/cloud', { body: null, method: 'GET', ticket: 't' }]]);
    session.request = async () => {
      session.epoch = 'e2';
      return { status: 200, value: envelope(1, prefs({})) };
    };
    await assert.rejects(transport.get(ns, member), { message: 'Bandbrug of gebruiker veranderd; profielantwoord genegeerd.' });
    await assert.rejects(relayedTransport(bridge({ ready: false }), async () => held).get(ns, member), {
      message: 'Je online profiel is nu niet bereikbaar.',
    });
  });

  test('the browser identity needs a live setlist grant and a member', () => {
    const grant = (claims) => ({ grant: { payload: JSON.stringify(claims) } });
    const live = { service: 'setlist', namespace: ns, expires: 2_000 };
    const password = { member, local_ticket: 't' };
    assert.deepEqual(browserIdentity(grant(live), password, 1_000_000), { namespace: ns, member });
    assert.equal(browserIdentity(grant({ ...live, expires: 1_000 }), password, 1_000_000), null);
    assert.equal(browserIdentity(grant({ ...live, service: 'mix' }), password, 1_000_000), null);
    assert.equal(browserIdentity(grant(live), { local_ticket: 't' }, 1_000_000), null);
  });

  // The runtime stores the ticket as the signed record the login brought.
  test('the stored ticket is the signed record of the password record', () => {
    const ticket = { payload: '{}', signature: 's', certificate: 'c', intermediate: 'i' };
    assert.deepEqual(storedTicket({ member, local_ticket: ticket }), { ticket, member });
    for (const local_ticket of [null, 'text', ['x']]) assert.equal(storedTicket({ member, local_ticket }), null);
    assert.equal(storedTicket({ local_ticket: ticket }), null);
  });
});

describe('local mode', () => {
  const bridge = (more) => ({ ready: true, epoch: 'e1', member: null, target: { root: 'r', namespace: ns, id: 'd' }, ...more });
  // The device's local API: `answers` are [status, body text] in turn;
  // every request is kept with its options.
  function localApi(t, ...answers) {
    const asked = [];
    t.mock.method(globalThis, 'fetch', async (path, options) => {
      asked.push({ path, ...options, signal: undefined });
      const [status, text] = answers.shift();
      return new Response(text, { status });
    });
    return asked;
  }
  const json = (value) => JSON.stringify(value);

  test('the online copy: a read, a write with its revision, a conflict and an offline device', async (t) => {
    const value = envelope(3, prefs({ listFont: 16 }));
    const asked = localApi(t, [200, json(value)], [200, json(value)], [409, json(value)], [503, json({ error: 'Offline', cached: value })]);
    const transport = localTransport(bridge());
    assert.deepEqual(await transport.get(ns, member), value);
    await transport.put(ns, member, { ...value, revision: 2 }, { ifMatch: '"2"' });
    await assert.rejects(transport.put(ns, member, value, { ifMatch: '"2"' }), (error) => error.status === 409 && error.envelope.revision === 3);
    await assert.rejects(transport.get(ns, member), (error) => error.message === 'Offline' && error.cached.revision === 3);
    const common = { credentials: 'same-origin', cache: 'no-store', redirect: 'error' };
    assert.deepEqual(asked[0], { path: '/local/member-profile', method: 'GET', headers: {}, body: undefined, signal: undefined, ...common });
    assert.deepEqual(asked[1].headers, { 'Content-Type': 'application/json', 'If-Match': '"2"' });
    assert.deepEqual(JSON.parse(asked[1].body), { protocol: onlineTag, data: value.data });
    assert.equal(asked[1].method, 'PUT');
  });

  test('refusals before and after the request', async (t) => {
    const value = envelope(1, prefs({}));
    const cases = [
      ['not ready', bridge({ ready: false }), null, 'De bandbrug is niet bereikbaar. Je profiel blijft lokaal bewaard.'],
      ['other namespace', bridge({ target: { namespace: 'x' } }), null, 'De bandbrug is niet bereikbaar. Je profiel blijft lokaal bewaard.'],
      ['reconnected meanwhile', bridge(), [200, json(value)], 'Brug of gebruiker veranderd; profielantwoord genegeerd.', (b) => (b.epoch = 'e2')],
      ['another user meanwhile', bridge(), [200, json(value)], 'Brug of gebruiker veranderd; profielantwoord genegeerd.', (b) => (b.member = 'Bram')],
      ['too large', bridge(), [200, 'x'.repeat(524_289)], 'De ontvangen profielgegevens zijn te groot.'],
      ['no error text', bridge(), [502, 'kapot'], 'Internet niet bereikbaar via de bandbrug.'],
      ['another member', bridge(), [200, json({ ...value, member: 'Bram' })], 'Dit online profiel hoort bij een andere gebruiker.'],
    ];
    for (const [name, session, answer, message, meanwhile] of cases) {
      const asked = [];
      t.mock.method(globalThis, 'fetch', async (path) => {
        asked.push(path);
        meanwhile?.(session);
        return new Response(answer[1], { status: answer[0] });
      });
      await assert.rejects(localTransport(session).get(ns, member), { message }, name);
      assert.equal(asked.length, answer ? 1 : 0, name);
    }
  });

  test('the journal goes out by POST and its answer must be the same member', async (t) => {
    const frame = { protocol: journalTag, namespace: ns, member, confirmed: null, patches: [] };
    const asked = localApi(t, [200, json(frame)], [200, json({ ...frame, member: 'Bram' })], [403, json({ error: 'Geen toegang' })], [500, '']);
    const journal = localJournal(bridge());
    assert.deepEqual(await journal.exchange({ namespace: ns, member }, null), frame);
    assert.deepEqual([asked[0].path, asked[0].method, JSON.parse(asked[0].body)], ['/local/member-profile/lan', 'POST', { snapshot: null }]);
    await assert.rejects(journal.exchange({ namespace: ns, member }, frame), { message: 'LAN-profiel hoort bij een andere gebruiker.' });
    await assert.rejects(journal.exchange({ namespace: ns, member }, null), { message: 'Geen toegang' });
    await assert.rejects(journal.exchange({ namespace: ns, member }, null), { message: 'Je profiel is niet beschikbaar via de bandwifi.' });
    await assert.rejects(localJournal(bridge({ ready: false })).exchange({ namespace: ns, member }, null), {
      message: 'Bandbrug niet bereikbaar voor je profiel.',
    });
  });

  test('the identity is the member of the profile the device answers for its namespace', async (t) => {
    const value = envelope(1, {});
    localApi(t, [200, json(value)], [503, json({ error: 'Offline', cached: value })], [200, '<html>'], [200, json({ ...value, namespace: 'x' })], [401, json({ error: 'Sessie verlopen' })]);
    assert.deepEqual(await localIdentity(bridge()), { namespace: ns, member });
    assert.equal(await localIdentity(bridge()), null);
    await assert.rejects(localIdentity(bridge()), { message: 'Lokaal profielantwoord is ongeldig.' });
    await assert.rejects(localIdentity(bridge()), { message: 'Meld je online opnieuw aan om Zezododa op dit toestel aan je profiel te koppelen.' });
    await assert.rejects(localIdentity(bridge()), { message: 'Sessie verlopen' });
    assert.equal(await localIdentity(bridge({ ready: false })), null);
  });
});

describe('signed straight to the service', () => {
  const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  const hexSha = async (text) => Buffer.from(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text))).toString('hex');

  // This browser's key, its grant for `claims` and the stored password record.
  async function browserRecords(claims = {}, password = { member }) {
    const pair = await crypto.subtle.generateKey({ name: 'ECDSA', namedCurve: 'P-256' }, false, ['sign', 'verify']);
    const identity = { id: 'b-1', key: pair.privateKey, public_key: Buffer.from(await crypto.subtle.exportKey('raw', pair.publicKey)).toString('base64') };
    const payload = JSON.stringify({ browser: identity.id, public_key: identity.public_key, service: 'setlist', namespace: ns, expires: Date.now() / 1000 + 600, ...claims });
    const stored = new Map([['bridge-setlist', { grant: { payload, signature: 's' } }], ['web-password-setlist', password]]);
    return { records: { get: async (key) => stored.get(key) ?? null, identity: async () => identity }, verifier: pair.publicKey, payload };
  }

  test('a write carries the proof over its method, revision, body and grant', async (t) => {
    const { records, verifier, payload } = await browserRecords();
    const value = envelope(2, prefs({ listFont: 18 }));
    const asked = [];
    t.mock.method(globalThis, 'fetch', async (path, options) => {
      asked.push({ path, ...options });
      return new Response(JSON.stringify(value), { status: 200 });
    });
    assert.deepEqual(await directTransport(records).put(ns, member, value, { ifMatch: '"1"' }), value);
    const [{ path, method, headers, body, credentials, redirect }] = asked;
    assert.deepEqual([path, method, credentials, redirect], ['/api/bandapp/v1/member-profile', 'PUT', 'omit', 'error']);
    assert.deepEqual(JSON.parse(body), { protocol: onlineTag, data: value.data });
    assert.equal(headers['If-Match'], '"1"');
    const proof = JSON.parse(new TextDecoder().decode(fromBase64(headers['X-Divadi-Browser'])));
    assert.equal(proof.grant.payload, payload);
    const text = directProofText({
      method: 'PUT', ifMatch: '"1"', bodyHash: await hexSha(body), browser: 'b-1', milliseconds: proof.milliseconds, nonce: proof.nonce, grantHash: await hexSha(payload),
    });
    const good = await crypto.subtle.verify({ name: 'ECDSA', hash: 'SHA-256' }, verifier, fromBase64(proof.proof), new TextEncoder().encode(text));
    assert.equal(good, true);
  });

  test('answers: a conflict keeps the current copy, a failure its text', async (t) => {
    const { records } = await browserRecords();
    const value = envelope(3, prefs({}));
    const answers = [[409, JSON.stringify(value)], [500, JSON.stringify({ error: 'Kapot' })], [404, '']];
    t.mock.method(globalThis, 'fetch', async () => new Response(answers[0][1], { status: answers.shift()[0] }));
    const transport = directTransport(records);
    await assert.rejects(transport.get(ns, member), (error) => error.status === 409 && error.envelope.revision === 3);
    await assert.rejects(transport.get(ns, member), { message: 'Kapot' });
    await assert.rejects(transport.get(ns, member), { message: 'Je online profiel is nu niet bereikbaar.' });
  });

  test('a grant that is not this member\'s, this browser\'s or current sends nothing', async (t) => {
    const fetched = t.mock.method(globalThis, 'fetch', async () => new Response('{}'));
    const cases = [
      ['expired', { expires: Date.now() / 1000 - 1 }],
      ['other namespace', { namespace: 'x' }],
      ['other browser', { browser: 'b-2' }],
      ['other key', { public_key: 'AAAA' }],
      ['other member', {}, { member: 'Bram' }],
      ['no password record', {}, null],
    ];
    for (const [name, claims, password = { member }] of cases) {
      const { records } = await browserRecords(claims, password);
      await assert.rejects(directTransport(records).get(ns, member), { message: 'Meld je met je eigen naam aan om je profiel bij te werken.' }, name);
    }
    assert.equal(fetched.mock.callCount(), 0);
  });

  test('the relay is used while the band device can carry the request, else the direct road', async () => {
    const roads = [];
    const direct = { get: async () => roads.push('direct') };
    const session = { ready: true, epoch: 'e1', target: { namespace: ns }, request: async () => roads.push('relay') && { status: 200, value: envelope(1, {}) } };
    const ticketOf = (who) => async () => ({ ticket: {}, member: who });
    await relayedOrDirect(session, ticketOf(member), direct).get(ns, member);
    await relayedOrDirect(session, ticketOf('Bram'), direct).get(ns, member);
    await relayedOrDirect({ ...session, ready: false }, ticketOf(member), direct).get(ns, member);
    await relayedOrDirect(session, async () => null, direct).get(ns, member);
    assert.deepEqual(roads, ['relay', 'direct', 'direct', 'direct']);
  });
});
