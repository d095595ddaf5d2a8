// LocalBridge over a fake socket and status: the page's globals it reads
// are stood in here.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { texts } from '../src/web/local-rules.js';

const store = new Map();
globalThis.window ??= new EventTarget();
globalThis.document ??= { body: { dataset: {} } };
globalThis.location ??= { host: '192.168.1.20:17775', hostname: '192.168.1.20', port: '17775', protocol: 'http:' };
globalThis.localStorage ??= { getItem: (key) => store.get(key) ?? null, setItem: (key, value) => store.set(key, String(value)) };
globalThis.WebSocket ??= { OPEN: 1 };

const { LocalBridge } = await import('../src/web/local-bridge.js');

const status = {
  authenticated: true, ready: true, id: '0b7e3c1a-5d2f-4e8b-9a61-2f4c8d9e0a13', root: 'ab'.repeat(32),
  namespace: 'band', service: 'setlist', member: null, writable: false,
};
const epoch = '6a3f1c52-2b1e-4c7e-9b8a-1f2e3d4c5b6a';

// A device socket that answers the challenge and `ready` (with `readyChanges`).
function deviceSocket({ readyChanges = {}, sent = [], onRequest = () => {} } = {}) {
  return () => {
    const socket = {
      readyState: 1,
      send(text) {
        const message = JSON.parse(text);
        sent.push(message);
        if (message.type === 'auth-local') {
          const { id, root, namespace } = status;
          const ready = { type: 'ready', epoch, service: 'setlist', bridge: id, root, namespace, member: null, writable: false, features: ['mirl-1', 'show-mode-2', 'usb-samples-1', 'other'], notifications: true, ...readyChanges };
          queueMicrotask(() => socket.onmessage({ data: JSON.stringify(ready) }));
        } else if (message.path) {
          onRequest(message, (frame) => queueMicrotask(() => socket.onmessage({ data: JSON.stringify(frame) })));
        }
      },
      close() {
        socket.readyState = 3;
      },
    };
    queueMicrotask(() => {
      const { id, root, namespace } = status;
      socket.onmessage({ data: JSON.stringify({ type: 'challenge', protocol: 'divadi-local-browser-1', bridge: id, root, namespace, service: 'setlist', epoch }) });
    });
    return socket;
  };
}

test('a local session comes up with the status rights and keeps local features', async () => {
  const sent = [];
  const bridge = new LocalBridge(null, 'setlist', { status: async () => status, socket: deviceSocket({ sent }) });
  assert.equal(await bridge.reconnect(), true);
  assert.equal(bridge.ready, true);
  assert.deepEqual(bridge.features, ['mirl-1', 'show-mode-2', 'usb-samples-1']);
  assert.deepEqual(bridge.target, { id: status.id, root: status.root, namespace: 'band', service: 'setlist', host: '192.168.1.20', port: 17775 });
  // A new ticket in another window: the open session's next request lapses.
  store.set('divadi-local-session', 'new');
  await assert.rejects(bridge.request('state'), { message: texts.lapsed });
  assert.equal(bridge.ready, false);
  assert.equal(bridge.error, texts.otherWindow);
  assert.deepEqual(sent.map((message) => message.type), ['auth-local']);
});

test('a ready that names other rights is refused', async () => {
  const bridge = new LocalBridge(null, 'setlist', { status: async () => status, socket: deviceSocket({ readyChanges: { writable: true } }) });
  await assert.rejects(bridge.connect(), { message: texts.accessChanged });
  assert.equal(bridge.ready, false);
});

test('failed connects back off 1, 2, 4, 8, 16, then 30 s', async () => {
  const bridge = new LocalBridge(null, 'setlist', { status: async () => ({ ...status, ready: false }) });
  const waits = [];
  for (let i = 0; i < 7; i++) {
    bridge.retryAt = 0;
    const before = Date.now();
    assert.equal(await bridge.reconnect(), false);
    waits.push(Math.round((bridge.retryAt - before) / 1000));
  }
  assert.deepEqual(waits, [1, 2, 4, 8, 16, 30, 30]);
  assert.equal(bridge.error, texts.notReady);
  // Before the time has come, nothing is tried.
  assert.equal(await bridge.reconnect(), false);
  assert.equal(bridge.failures, 7);
});

test('pairing is for the online page only', async () => {
  const bridge = new LocalBridge(null, 'setlist', { status: async () => status });
  await assert.rejects(bridge.pair({}), { message: texts.needsLogin });
  assert.throws(() => new LocalBridge(null, 'other'), { message: texts.unknownApp });
});

// Without a reply the request is given up and the session must be read
// again: nothing is resent.
test('an unconfirmed request ends the session', async () => {
  const sent = [];
  const bridge = new LocalBridge(null, 'setlist', { status: async () => status, socket: deviceSocket({ sent }), requestTimeout: 20 });
  store.delete('divadi-local-session');
  assert.equal(await bridge.reconnect(), true);
  await assert.rejects(bridge.request('song/select', { id: 'a' }), { message: texts.noReply });
  assert.equal(bridge.ready, false);
  assert.equal(bridge.error, texts.unconfirmed);
  assert.deepEqual(sent.map((message) => message.path ?? message.type), ['auth-local', 'song/select']);
  assert.match(sent[1].id, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
});

// The device accepts an assistant turn and streams its frames.
function streaming(frames) {
  return (message, push) => {
    push({ type: 'reply', id: message.id, ok: true, value: { accepted: true, stream: message.id }, epoch });
    for (const [n, event, data] of frames) push({ type: 'mirl', stream: message.id, n, event, data, epoch });
  };
}

test('an assistant stream hands on its events and ends with its result, or stops on a frame out of order', async () => {
  const good = new LocalBridge(null, 'setlist', {
    status: async () => status,
    socket: deviceSocket({ onRequest: streaming([[1, 'start', {}], [2, 'text', { text: 'Hoi' }], [3, 'result', { ok: 1 }], [4, 'end', {}]]) }),
  });
  store.delete('divadi-local-session');
  await good.reconnect();
  const events = [];
  assert.deepEqual(await good.mirl('mirl/turn', { q: 1 }, (event) => events.push(event)), { ok: 1 });
  assert.deepEqual(events, [{ event: 'start', data: {} }, { event: 'text', data: { text: 'Hoi' } }]);
  const skipping = new LocalBridge(null, 'setlist', {
    status: async () => status,
    socket: deviceSocket({ onRequest: streaming([[1, 'text', {}], [3, 'text', {}]]) }),
  });
  await skipping.reconnect();
  await assert.rejects(skipping.mirl('mirl/turn', {}), { message: 'Mirl-antwoord onderbroken: onjuiste berichtvolgorde. Druk op OPNIEUW.' });
  await assert.rejects(skipping.mirl('mirl/shell', {}), { message: 'Deze Mirl-webfunctie is niet toegestaan.' });
});
