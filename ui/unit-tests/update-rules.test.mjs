// Which release the page offers and when an automatic check runs.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { test } from 'node:test';

import { makerOrigin } from '../src/lib/maker-origin.js';
import { autoCheckDue, isConfirmedDownload, isOfferedUrl, offeredRelease, sizeText } from '../src/updates/release-rules.js';

test('the page names the same origin as the native side', async () => {
  const header = await readFile(new URL('../../core/maker_origin.hpp', import.meta.url), 'utf8');
  assert.match(header, new RegExp(`maker_origin = "${makerOrigin.replace(/[./]/g, '\\$&')}"`));
});

test('only plain files of ours under /downloads/ on the maker site are offered', () => {
  const base = makerOrigin + '/downloads/';
  for (const name of ['DIVADI_zezododa_1.0.0.zip', 'a.exe', '_x.apk', 'x-1.zip']) assert.ok(isOfferedUrl(base + name), name);
  for (const url of [base + 'x.pkg', base + 'a..b.zip', base + '.x.zip', base + '-x.zip', base + 'sub/x.zip',
    base + 'x.ZIP', base + 'x.zip?y', 'http://divadi.nl/downloads/x.zip', 'https://elders.nl/downloads/x.zip', 5])
    assert.equal(isOfferedUrl(url), false, String(url));
  assert.equal(offeredRelease({ status: 'available', release: { url: base + 'x.pkg' } }), null);
  assert.equal(offeredRelease({ status: 'current', release: { url: base + 'x.zip' } }), null);
  assert.deepEqual(offeredRelease({ status: 'available', release: { url: base + 'x.zip' } }), { url: base + 'x.zip' });
});

test('automatic checks wait 6 hours after an answer and 10 minutes after an error', () => {
  const hour = 3600000;
  assert.ok(autoCheckDue(null, 0));
  assert.equal(autoCheckDue({ at: 0, failed: false }, 6 * hour - 1), false);
  assert.ok(autoCheckDue({ at: 0, failed: false }, 6 * hour));
  assert.equal(autoCheckDue({ at: 0, failed: true }, 599999), false);
  assert.ok(autoCheckDue({ at: 0, failed: true }, 600000));
  assert.equal(sizeText(1572864), '1.5 MB.');
});

// The reply may give the release's members in any order, but nothing of it
// may differ from what the user confirmed besides the saved path.
test('a download counts only as the confirmed release at the reply\'s path', () => {
  const release = { version: '9.0.0', url: makerOrigin + '/downloads/x.zip', size: 10, sha256: 'a'.repeat(64), notes: ['n'] };
  const path = '/home/ann/Downloads/DIVADI Updates/zezododa/x.zip';
  const reply = (changes) => ({ version: '9.0.0', size: 10, path, release: { notes: ['n'], sha256: 'a'.repeat(64), size: 10, url: release.url, version: '9.0.0', path }, ...changes });
  assert.ok(isConfirmedDownload(reply({}), release));
  for (const changes of [{ size: '10' }, { version: null }, { path: '' }, { path: path + 'x' }, { release: { ...release } },
    { release: { ...release, path, size: 10.5 } }, { release: { ...release, path, notes: ['m'] } }, { release: { ...release, path, extra: 1 } }])
    assert.equal(isConfirmedDownload(reply(changes), release), false, JSON.stringify(changes));
  assert.equal(isConfirmedDownload(null, release), false);
});
