import assert from 'node:assert/strict';
import { test } from 'node:test';

import { managesUpdates, offlineAnswerFits, reloadsAtOnce, workerAddress } from '../src/web/update-rules.js';

test('only pages of the web app take part in app updates', () => {
  for (const [path, manages] of [
    ['/apps/', true],
    ['/apps/zezododa/', true],
    ['/', false],
    ['/index.html', false],
    ['/local/', false],
    ['/appsx/', false],
  ]) {
    assert.equal(managesUpdates(path), manages, path);
  }
});

test('the worker address carries an app code only from its exact place', () => {
  for (const [address, worker] of [
    ['https://divadi.nl/apps/code/0123456789abcdef/setlist.js', '/apps/sw.js?code=0123456789abcdef'],
    ['https://divadi.nl/apps/zezododa/setlist.js', '/apps/sw.js'],
    ['https://divadi.nl/apps/code/0123456789ABCDEF/setlist.js', '/apps/sw.js'],
    ['https://divadi.nl/apps/code/0123456789abcde/setlist.js', '/apps/sw.js'],
    ['https://divadi.nl/apps/code/0123456789abcdef0/setlist.js', '/apps/sw.js'],
    ['https://divadi.nl/apps/code/0123456789abcdef', '/apps/sw.js'],
  ]) {
    assert.equal(workerAddress(address), worker, address);
  }
});

test('a new version reloads at once only on an untouched, idle page', () => {
  const calm = { interacted: false, busy: false, lyricsOpen: false, editorOpen: false };
  assert.equal(reloadsAtOnce(calm), true);
  for (const key of Object.keys(calm)) assert.equal(reloadsAtOnce({ ...calm, [key]: true }), false, key);
});

test('the worker has the app stored only with a hash that fits the page', () => {
  const hash = '0123456789abcdef';
  for (const [answer, path, fits] of [
    [{ ready: true, hash }, '/apps/zezododa/', true],
    [{ ready: true, hash }, `/apps/code/${hash}/`, true],
    [{ ready: true, hash }, '/apps/code/fedcba9876543210/', false],
    [{ ready: 'yes', hash }, '/apps/zezododa/', false],
    [{ ready: true, hash: hash.toUpperCase() }, '/apps/zezododa/', false],
    [{ ready: true, hash: hash + '0' }, '/apps/zezododa/', false],
    [{ ready: true }, '/apps/zezododa/', false],
    [null, '/apps/zezododa/', false],
  ]) {
    assert.equal(offlineAnswerFits(answer, path), fits, JSON.stringify([answer, path]));
  }
});
