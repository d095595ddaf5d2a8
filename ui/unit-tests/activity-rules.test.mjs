// The activity watch's timing: when the app sleeps, when a touch is sent at
// once or trails, and which native epochs mean the native side slept.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { idleTooLong, nativeEpochMoved, nativeEpochOf, sleepAfter, touchNow, trailingDelay } from '../src/shell/activity-rules.js';

test('six hours without input, to the millisecond', () => {
  const last = 1_000_000;
  assert.equal(sleepAfter, 21_600_000);
  assert.equal(idleTooLong(last, last + sleepAfter - 1), false);
  assert.equal(idleTooLong(last, last + sleepAfter), true);
  assert.equal(idleTooLong(last, last + sleepAfter + 1), true);
});

// Input within 15 s of the last touch waits for the rest of the 15 s, at
// least 1 ms; a forced touch, a wake and the first touch go at once.
test('touches at once or trailing', () => {
  const cases = [
    [false, false, Infinity, true],
    [false, false, 15_000, true],
    [false, false, 14_999, false],
    [false, false, 0, false],
    [true, false, 0, true],
    [false, true, 0, true],
  ];
  for (const [force, waking, since, now] of cases) assert.equal(touchNow(force, waking, since), now, `${force} ${waking} ${since}`);
  assert.deepEqual([0, 1, 14_999, 15_000, 20_000].map(trailingDelay), [15_000, 14_999, 1, 1, 1]);
});

test('native epochs', () => {
  const read = [
    [{ epoch: 3 }, 3],
    [{ epoch: 0 }, 0],
    [{ epoch: '3' }, null],
    [{ epoch: 2.5 }, null],
    [{ epoch: 2 ** 53 }, null],
    [{}, null],
    [null, null],
  ];
  for (const [reply, epoch] of read) assert.equal(nativeEpochOf(reply), epoch, JSON.stringify(reply));
  assert.equal(nativeEpochMoved(null, 4), false, 'the first epoch is only noted');
  assert.equal(nativeEpochMoved(4, 4), false);
  assert.equal(nativeEpochMoved(4, 0), true);
});
