import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  newerClaim,
  nextFollower,
  positionCounts,
  storageActive,
  texts,
  updateWith,
  validStamp,
} from '../src/web/storage-rules.js';

const claim = (milliseconds, counter, choice, leader) => ({ version: 1, milliseconds, counter, choice, leader });

test('the newer claim is decided by milliseconds, counter, choice, leader in turn', () => {
  const kept = claim(100, 2, 'b', 'b');
  for (const [incoming, newer] of [
    [claim(100, 2, 'b', 'b'), false],
    [claim(100, 2, 'c', 'a'), true],
    [claim(100, 2, 'a', 'z'), false],
    [claim(100, 2, 'b', 'c'), true],
    [claim(100, 3, 'a', 'a'), true],
    [claim(100, 1, 'z', 'z'), false],
    [claim(101, 0, 'a', 'a'), true],
    [claim(99, 9, 'z', 'z'), false],
  ]) {
    assert.equal(newerClaim(incoming, kept), newer, JSON.stringify(incoming));
  }
  assert.equal(newerClaim(kept, null), true);
});

test('a follower position counts unless its session retired or its sequence fell', () => {
  const saved = { source: 'dev-a', session: 's2', sequence: 10, retired: ['s1'] };
  for (const [source, stamped, counts] of [
    ['dev-a', { session: 's1', sequence: 99 }, false],
    ['dev-a', { session: 's2', sequence: 9 }, false],
    ['dev-a', { session: 's2', sequence: 10 }, true],
    ['dev-a', { session: 's3', sequence: 0 }, true],
    ['dev-b', { session: 's1', sequence: 0 }, true],
  ]) {
    assert.equal(positionCounts(saved, source, stamped), counts, `${source} ${JSON.stringify(stamped)}`);
  }
  assert.equal(positionCounts(null, 'dev-a', { session: 's1', sequence: 0 }), true);
});

test('a session that gives way retires, keeping the last 128', () => {
  const retired = Array.from({ length: 128 }, (_, i) => `old-${i}`);
  const next = nextFollower({ source: 'dev-a', session: 'now', sequence: 4, retired }, 'dev-a', { session: 'new', sequence: 0 });
  assert.equal(next.retired.length, 128);
  assert.equal(next.retired.at(-1), 'now');
  assert.equal(next.retired[0], 'old-1');
  assert.deepEqual(nextFollower({ source: 'dev-a', session: 'now', sequence: 4, retired: ['x'] }, 'dev-a', { session: 'now', sequence: 5 }), {
    source: 'dev-a', session: 'now', sequence: 5, retired: ['x'],
  });
  // Another source starts a history of its own.
  assert.deepEqual(nextFollower({ source: 'dev-a', session: 'now', sequence: 4, retired: ['x'] }, 'dev-b', { session: 't', sequence: 1 }).retired, []);
});

test('stamped positions need a session text and a safe whole sequence', () => {
  for (const [stamped, valid] of [
    [{ session: 's', sequence: 0 }, true],
    [{ session: 's', sequence: Number.MAX_SAFE_INTEGER }, true],
    [{ session: 's', sequence: -1 }, false],
    [{ session: 's', sequence: 1.5 }, false],
    [{ session: 's', sequence: 2 ** 53 }, false],
    [{ session: 7, sequence: 0 }, false],
    [null, false],
  ]) {
    assert.equal(validStamp(stamped), valid, JSON.stringify(stamped));
  }
});

// A store of one record under compare-and-set, shared by "windows".
function sharedRecord() {
  let record = null;
  return {
    read: async () => record,
    cas: async (generation, value) => {
      if ((record?.generation ?? 0) !== generation) return false;
      record = { ...value, generation: generation + 1 };
      return true;
    },
    get: () => record,
  };
}

test('two windows updating at once both land, one after a retry', async () => {
  const shared = sharedRecord();
  let rounds = 0;
  // Both read before either writes: the first write wins, the other retries.
  let open;
  const bothRead = new Promise((resolve) => {
    open = resolve;
  });
  let reads = 0;
  const store = {
    read: async () => {
      const value = await shared.read();
      reads += 1;
      if (reads === 2) open();
      if (reads <= 2) await bothRead;
      return value;
    },
    cas: shared.cas,
  };
  const add = (name) => (old) => {
    rounds += 1;
    return { names: [...(old?.names ?? []), name] };
  };
  await Promise.all([updateWith(store, add('a')), updateWith(store, add('b'))]);
  assert.deepEqual([...shared.get().names].sort(), ['a', 'b']);
  assert.equal(shared.get().generation, 2);
  assert.equal(rounds, 3);
});

test('an unchanged answer writes nothing; the ninth lost race fails', async () => {
  const shared = sharedRecord();
  await updateWith(shared, () => ({ n: 1 }));
  let writes = 0;
  const counting = { read: shared.read, cas: async (...args) => (writes++, shared.cas(...args)) };
  await updateWith(counting, (old) => old);
  assert.equal(writes, 0);
  let attempts = 0;
  const losing = { read: shared.read, cas: async () => (attempts++, false) };
  await assert.rejects(updateWith(losing, () => ({ n: 2 })), { message: texts.raced });
  assert.equal(attempts, 8);
  assert.equal(texts.raced, 'Een ander venster werkt de gegevens bij. Probeer opnieuw.');
});

test('a storage object acts only under its own, settled epoch', () => {
  const base = { revoked: false, loggedOut: false, epoch: 'e1', current: 'e1' };
  for (const [change, active] of [
    [{}, true],
    [{ revoked: true }, false],
    [{ loggedOut: true }, false],
    [{ current: 'e2' }, false],
    [{ epoch: 'pending:e1', current: 'pending:e1' }, false],
    [{ epoch: '', current: '' }, true],
  ]) {
    assert.equal(storageActive({ ...base, ...change }), active, JSON.stringify(change));
  }
});
