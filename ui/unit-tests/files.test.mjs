// The lists of files.mjs agree: every module entry is one of our shipped
// scripts, so the build never bundles a file that no copy serves.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { desktopOnly, moduleEntries, ownFiles } from '../files.mjs';

test('module entries are shipped scripts of our own', () => {
  const own = new Set([...ownFiles, ...desktopOnly]);
  for (const name of moduleEntries) {
    assert.ok(own.has(name), `${name} is not shipped`);
    assert.match(name, /\.js$/);
  }
  assert.equal(new Set(moduleEntries).size, moduleEntries.length);
});
