import assert from 'node:assert/strict';
import { test } from 'node:test';

import { Exchange, texts } from '../src/web/exchange.js';

const position = { session: 's1', sequence: 3, position: { current: 'song-1', set: null, index: 0 } };

// An exchange over fakes: `reply(request)` answers library/exchange (a
// promise the test may hold back).
function fixture({ reply, writable = false, records = {}, following = true, importing = async () => {} } = {}) {
  const log = { requests: [], follows: [], imports: [], alternatives: 0 };
  let digest = 'd-browser';
  const bridge = {
    ready: true,
    epoch: 'e1',
    writable,
    features: ['agenda-1'],
    target: { id: 'dev-1' },
    error: 'oud',
    request: async (path, body) => {
      log.requests.push(body);
      return reply(body);
    },
    tryAlternative: async () => {
      log.alternatives += 1;
      return false;
    },
  };
  const library = {
    digest: async () => digest,
    state: async () => ({ agenda_refreshed_at: null }),
    raw: async () => 'raw-store',
    import: async (raw) => {
      log.imports.push(raw);
      await importing();
      digest = 'd-device';
    },
    request: async () => ({}),
    follow: async (source, stamped, allowed) => {
      if (!allowed()) return false;
      log.follows.push([source, stamped.sequence]);
      return true;
    },
  };
  const show = { epoch: 0, busy: false, publishing: false, following, leading: false, preference: null, accept: async () => {} };
  const storage = { get: async (key) => records[key] ?? null };
  const exchange = new Exchange({ bridge, library, showMode: show, storage, sleeping: () => false });
  return { exchange, bridge, log };
}

test('a shared position of the expected leader is followed', async () => {
  const { exchange, bridge, log } = fixture({
    reply: () => ({ store: null, digest: 'd-browser', sharing: true, source: 'dev-9', source_name: 'Drums', position }),
    records: { setlist: { leadership: { leader: 'dev-9' } } },
  });
  assert.equal(await exchange.exchange(), true);
  assert.deepEqual(log.follows, [['dev-9', 3]]);
  assert.equal(exchange.sourceName, 'Drums');
  assert.equal(exchange.live, true);
  assert.equal(bridge.error, '');
  assert.deepEqual(log.requests, [{ digest: 'd-browser', agenda_at: null }]);
});

test('a reply that arrives after the choice changed applies no position', async () => {
  let release;
  const held = new Promise((resolve) => {
    release = resolve;
  });
  const { exchange, log } = fixture({ reply: () => held });
  const running = exchange.exchange();
  await new Promise((resolve) => setImmediate(resolve));
  exchange.stopFollowing();
  release({ store: null, digest: 'd-browser', sharing: true, source: 'dev-9', position });
  assert.equal(await running, false);
  assert.deepEqual(log.follows, []);
  assert.equal(exchange.following, false);
});

test('sharing by another than the expected leader is not followed and another device is tried', async () => {
  const { exchange, log } = fixture({
    reply: () => ({ store: null, digest: 'd-browser', sharing: true, source: 'dev-2', position }),
    records: { cloud: { leader: 'dev-9' } },
  });
  assert.equal(await exchange.exchange(), true);
  assert.deepEqual(log.follows, []);
  assert.equal(log.alternatives, 1);
});

test('the store goes up once per session while the device lacks it', async () => {
  const { exchange, bridge, log } = fixture({ writable: true, reply: () => ({ store: null, digest: 'd-other' }) });
  await exchange.exchange();
  await exchange.exchange();
  bridge.epoch = 'e2';
  await exchange.exchange();
  assert.deepEqual(log.requests.map((request) => 'store' in request), [true, false, true]);
  const readOnly = fixture({ reply: () => ({ store: null, digest: 'd-other' }) });
  await readOnly.exchange.exchange();
  assert.equal('store' in readOnly.log.requests[0], false);
});

test('a device store is imported; one that is no text is refused', async () => {
  const good = fixture({ reply: () => ({ store: 'device-store', digest: 'd-device' }) });
  assert.equal(await good.exchange.exchange(), true);
  assert.deepEqual(good.log.imports, ['device-store']);
  assert.equal(good.exchange.lastUploadedDigest, 'd-device');
  const bad = fixture({ reply: () => ({ store: { not: 'text' }, digest: 'd' }) });
  assert.equal(await bad.exchange.exchange(), false);
  assert.equal(bad.bridge.error, texts.storeInvalid);
  assert.deepEqual(bad.log.imports, []);
});

test('exchanges asked for during a run become one more run', async () => {
  let release;
  let calls = 0;
  const { exchange, log } = fixture({
    reply: () => {
      calls += 1;
      if (calls > 1) return { store: null, digest: 'd-browser' };
      return new Promise((resolve) => {
        release = () => resolve({ store: null, digest: 'd-browser' });
      });
    },
  });
  const first = exchange.exchange();
  await new Promise((resolve) => setImmediate(resolve));
  assert.equal(await exchange.exchange(), false);
  assert.equal(await exchange.exchange(), false);
  release();
  await first;
  assert.equal(log.requests.length, 2);
});

test('a session that ends while its reply is applied keeps its failure', async () => {
  globalThis.document ??= { body: { dataset: {} } };
  let bridge;
  const ended = fixture({
    reply: () => ({ store: 'device-store', digest: 'd-device' }),
    importing: async () => {
      bridge.ready = false;
      bridge.epoch = null;
      bridge.error = 'Verbinding verbroken';
      document.body.dataset.bandReady = 'no';
    },
  });
  bridge = ended.bridge;
  assert.equal(await ended.exchange.exchange(), false);
  assert.equal(bridge.error, 'Verbinding verbroken');
  assert.equal(document.body.dataset.bandReady, 'no');
});
