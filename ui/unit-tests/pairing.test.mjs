import assert from 'node:assert/strict';
import { test } from 'node:test';

import { PairingFlow, texts } from '../src/web/pairing.js';
import { failureStage, pendingExpiry } from '../src/web/pairing-rules.js';
import { generationOf, updateWith } from '../src/web/storage-rules.js';

// Browser storage as the windows of one origin share it: records with
// generations, written only by compare-and-set.
class SharedStorage {
  records = new Map();
  async get(key) {
    await null;
    const value = this.records.get(key);
    return value ? structuredClone(value) : null;
  }
  async cas(key, generation, value) {
    await null;
    if (generationOf(this.records.get(key)) !== generation) return false;
    this.records.set(key, { ...structuredClone(value), generation: generation + 1 });
    return true;
  }
  update(key, change) {
    return updateWith({ read: () => this.get(key), cas: (generation, value) => this.cas(key, generation, value) }, change);
  }
  async identity() {
    return { id: 'browser-1', public_key: 'KEY' };
  }
}

function fakeBridge({ pair = async () => true } = {}) {
  const bridge = {
    recordKey: 'bridge-setlist', ready: false, target: null, closed: true, error: '', pairs: 0, reconnects: 0,
    async pair(data) {
      bridge.pairs += 1;
      const ok = await pair(data);
      if (ok) Object.assign(bridge, { ready: true, target: { root: data.root, namespace: data.namespace } });
      return ok;
    },
    async reconnect() {
      bridge.reconnects += 1;
      return false;
    },
    disconnect() {
      bridge.closed = true;
    },
  };
  return bridge;
}

const now = () => Math.floor(Date.now() / 1000);
const code = (expires = now() + 3600) => ({ root: 'a'.repeat(64), namespace: 'band-1', token: 'b'.repeat(64), expires });

function flowOf(storage, bridge, connected = async () => true) {
  const flow = new PairingFlow(storage, bridge, connected);
  const stages = [];
  flow.addEventListener('status', () => {
    if (stages.at(-1) !== flow.stage) stages.push(flow.stage);
  });
  return { flow, stages };
}

test('a pending code is kept ten minutes, or until the code itself expires', async () => {
  const at = 1_700_000_000_000;
  for (const [why, data, until] of [
    ['expires in 2 minutes', { expires: at / 1000 + 120 }, at + 120_000],
    ['expires in an hour', { expires: at / 1000 + 3600 }, at + 600_000],
    ['no expiry', {}, at + 600_000],
    ['a bad expiry', { expires: -5 }, at + 600_000],
  ]) {
    assert.equal(pendingExpiry(at, data), until, why);
  }
  const storage = new SharedStorage();
  const { flow } = flowOf(storage, fakeBridge({ pair: async () => false }));
  const before = Date.now();
  await flow.start(code(now() + 120));
  const { expires } = await storage.get('pending-pair-setlist');
  assert.ok(expires <= before + 121_000 && expires >= before + 118_000);
});

test('a code pairs, the library arrives and the flow is ready', async () => {
  const storage = new SharedStorage();
  const bridge = fakeBridge();
  const { flow, stages } = flowOf(storage, bridge);
  assert.equal(await flow.resume(), false);
  await flow.start(code());
  assert.deepEqual(stages, ['connecting', 'library', 'ready']);
  assert.equal(flow.message, texts.readyFollowing);
  assert.equal(bridge.pairs, 1);
  assert.equal(bridge.closed, false);
  assert.deepEqual(await storage.get('pending-pair-setlist'), { generation: 2 });
  assert.equal((await storage.get('web-follow')).enabled, true);
});

test('resume during a run answers true and changes nothing', async () => {
  const storage = new SharedStorage();
  let release;
  const bridge = fakeBridge({ pair: () => new Promise((resolve) => (release = resolve)) });
  const { flow, stages } = flowOf(storage, bridge);
  const running = flow.start(code());
  while (!release) await new Promise((resolve) => setImmediate(resolve));
  const seen = stages.length;
  assert.equal(await flow.resume(), true);
  assert.equal(stages.length, seen);
  assert.equal(bridge.pairs, 1);
  release(true);
  await running;
  assert.equal(flow.stage, 'ready');
});

test('a failed library exchange stays in "library" and keeps the code for the next resume', async () => {
  const storage = new SharedStorage();
  let exchanged = false;
  const { flow } = flowOf(storage, fakeBridge(), async () => exchanged);
  await flow.start(code());
  assert.equal(flow.stage, 'library');
  assert.equal(flow.busy, false);
  assert.ok((await storage.get('pending-pair-setlist')).data);
  exchanged = true;
  assert.equal(await flow.resume(), true);
  assert.equal(flow.stage, 'ready');
});

test('failures: storage texts are shown, others get the help text', async () => {
  for (const [text, stage] of [
    ['Webgegevens konden niet worden opgeslagen.', 'storage'],
    ['DataCloneError: key', 'storage'],
    ['De browsersleutel ontbreekt.', 'storage'],
    ['Lokale brug niet bereikbaar.', 'help'],
  ]) {
    assert.equal(failureStage(text), stage, text);
    const { flow } = flowOf(new SharedStorage(), fakeBridge(), async () => {
      throw new Error(text);
    });
    await flow.start(code());
    assert.equal(flow.stage, stage, text);
    assert.equal(flow.message, stage === 'storage' ? text : texts.help, text);
    assert.equal(flow.error, text);
  }
});

test('an expired code is not tried; a stored enrolment out of reach is "offline"', async () => {
  const storage = new SharedStorage();
  const data = code();
  await storage.cas('pending-pair-setlist', 0, { data, expires: Date.now() - 1 });
  const bridge = fakeBridge();
  const { flow } = flowOf(storage, bridge);
  await flow.resume();
  assert.equal(flow.stage, 'expired');
  assert.equal(bridge.pairs, 0);
  const claims = { browser: 'browser-1', public_key: 'KEY', expires: now() + 60 };
  await storage.cas('bridge-setlist', 0, { grant: { payload: JSON.stringify(claims) }, root: data.root, namespace: data.namespace });
  await flow.resume();
  assert.equal(flow.stage, 'offline');
  assert.equal(bridge.reconnects, 1);
  assert.equal(bridge.pairs, 0);
});

test('two windows finish at once: only the one that empties the record is ready', async () => {
  const storage = new SharedStorage();
  await storage.cas('pending-pair-setlist', 0, { data: code(), expires: Date.now() + 60_000 });
  let arrived = 0;
  let both;
  const barrier = new Promise((resolve) => (both = resolve));
  const exchange = async () => {
    arrived += 1;
    if (arrived === 2) both();
    await barrier;
    return true;
  };
  const windows = [flowOf(storage, fakeBridge(), exchange), flowOf(storage, fakeBridge(), exchange)];
  await Promise.all(windows.map(({ flow }) => flow.resume()));
  assert.deepEqual(windows.map(({ flow }) => flow.stage).sort(), ['library', 'ready']);
});

test('cancel stops a run: its late answer changes no stage', async () => {
  const storage = new SharedStorage();
  let release;
  const bridge = fakeBridge({ pair: () => new Promise((resolve) => (release = resolve)) });
  const { flow } = flowOf(storage, bridge);
  const running = flow.start(code());
  while (!release) await new Promise((resolve) => setImmediate(resolve));
  await flow.cancel();
  assert.equal(flow.stage, 'idle');
  assert.equal(flow.message, texts.cancelled);
  assert.equal(bridge.closed, true);
  release(true);
  await running;
  assert.equal(flow.stage, 'idle');
  assert.deepEqual(await storage.get('pending-pair-setlist'), { generation: 2 });
  await assert.rejects(async () => {
    const blocked = flowOf(storage, fakeBridge({ pair: () => new Promise(() => {}) }));
    blocked.flow.start(code());
    await new Promise((resolve) => setImmediate(resolve));
    await blocked.flow.start(code());
  }, { message: texts.stillBusy });
});
