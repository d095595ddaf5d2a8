import assert from 'node:assert/strict';
import { test } from 'node:test';

import { isLocalMode, localTarget, retryDelay, texts, ticketOf } from '../src/web/local-rules.js';

test('local mode needs plain HTTP and the page flag itself', () => {
  assert.equal(isLocalMode('http:', true), true);
  assert.equal(isLocalMode('https:', true), false);
  assert.equal(isLocalMode('http:', 'true'), false);
  assert.equal(isLocalMode('http:', undefined), false);
});

test('failed connects wait 1, 2, 4, 8, 16 and then 30 seconds', () => {
  assert.deepEqual([1, 2, 3, 4, 5, 6, 7, 20].map(retryDelay), [1_000, 2_000, 4_000, 8_000, 16_000, 30_000, 30_000, 30_000]);
});

test('tickets in the fragment', () => {
  const ticket = { payload: '{}', signature: 'c2ln', certificate: 'Y2VydA==', intermediate: 'aW50' };
  const fragment = '#local=' + encodeURIComponent(JSON.stringify(ticket));
  assert.deepEqual(ticketOf(fragment), ticket);
  assert.throws(() => ticketOf('#local=' + 'x'.repeat(180_001 - 7)), { message: texts.ticketTooLarge });
  for (const bad of ['#local=%E0%A4%A', '#local=[]', '#local=' + encodeURIComponent(JSON.stringify({ ...ticket, certificate: '' }))]) {
    assert.throws(() => ticketOf(bad), { message: texts.ticketMissing }, bad);
  }
});

test('a local status is a target only with the rights of its app', () => {
  const status = {
    authenticated: true, ready: true, id: '0b7e3c1a-5d2f-4e8b-9a61-2f4c8d9e0a13', root: 'ab'.repeat(32),
    namespace: 'band', service: 'setlist', member: null, writable: false,
  };
  const where = { hostname: '192.168.1.20', port: '17775' };
  assert.deepEqual(localTarget(status, 'setlist', where), {
    id: status.id, root: status.root, namespace: 'band', service: 'setlist', host: '192.168.1.20', port: 17775,
  });
  assert.equal(localTarget(status, 'setlist', { hostname: 'h', port: '' }).port, 80);
  for (const [change, service, message] of [
    [{ authenticated: false }, 'setlist', texts.needsLogin],
    [{ ready: false }, 'setlist', texts.notReady],
    [{ id: 'x' }, 'setlist', texts.identityWrong],
    [{ namespace: '' }, 'setlist', texts.identityWrong],
    [{}, 'mix', texts.otherApp],
    [{ member: 'library' }, 'setlist', texts.noPersonalAccess],
    [{ writable: true }, 'setlist', texts.noPersonalAccess],
    [{ service: 'mix', member: 'Nina', writable: true }, 'mix', texts.noPersonalAccess],
    [{ service: 'mix', member: 'Anna', writable: 'ja' }, 'mix', texts.noPersonalAccess],
  ]) {
    assert.throws(() => localTarget({ ...status, ...change }, service, where), { message }, JSON.stringify(change));
  }
  assert.equal(localTarget({ ...status, service: 'mix', member: 'Anna', writable: true }, 'mix', where).service, 'mix');
});
