// Keys in the workspace tab row move cyclically and to either end.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { tabAfter } from '../src/shell/tab-order.js';

test('tab keys', () => {
  const cases = [
    ['ArrowRight', 0, 1],
    ['ArrowRight', 3, 0],
    ['ArrowLeft', 0, 3],
    ['ArrowLeft', 2, 1],
    ['Home', 2, 0],
    ['End', 1, 3],
    ['ArrowDown', 1, undefined],
    ['Enter', 1, undefined],
  ];
  for (const [key, from, to] of cases) assert.equal(tabAfter(key, from, 4), to, `${key} from ${from}`);
  assert.equal(tabAfter('ArrowRight', 0, 1), 0, 'a row of one stays');
});
