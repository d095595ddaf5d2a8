// The lists of files.mjs name files that exist: every script a copy ships has
// its module entry in src/ (the sample catalogue is made from data/, the
// favicon from the icon), so the build never stops on a name without a
// source.

import assert from 'node:assert/strict';
import { access } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { desktopOnly, ownFiles } from '../files.mjs';

const sources = join(dirname(fileURLToPath(import.meta.url)), '..', 'src');

test('every own file has its source', async () => {
  for (const name of [...ownFiles, ...desktopOnly]) {
    if (name === 'samples-catalog.js' || name === 'favicon.ico') continue;
    await assert.doesNotReject(access(join(sources, name)), name);
  }
});
