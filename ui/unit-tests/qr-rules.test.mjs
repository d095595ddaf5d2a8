import assert from 'node:assert/strict';
import { test } from 'node:test';

import { texts as bridgeTexts } from '../src/web/bridge-rules.js';
import { cameraFailure, decodeSize, scannedCode, texts } from '../src/web/qr-rules.js';

const id = '0f1e2d3c-4b5a-4968-8776-655443322110';
const payload = [2, 'setlist', id, 17770, 'c'.repeat(64), 'band-1', 'd'.repeat(64), 1_900_000_000];
const fragment = Buffer.from(JSON.stringify(payload)).toString('base64url');
const pairingLink = `https://divadi.nl/apps/zezododa/#koppelen=${fragment}`;
const onlineCode = `divadi-cloud-1|https://divadi.nl|divadi_token1_${'e'.repeat(64)}`;

test('a scanned code counts only as a link of the maker with a valid fragment', () => {
  const paired = scannedCode(pairingLink, 'setlist');
  assert.equal(paired.host, `${id}.setlist.divadi.local`);
  assert.equal(paired.token, 'd'.repeat(64));
  assert.deepEqual(scannedCode(`https://divadi.nl/apps/zezododa/#online=${encodeURIComponent(onlineCode)}`, 'setlist'), { onlineCode });
  for (const [why, text, service, message] of [
    ['another site', pairingLink.replace('divadi.nl', 'divadi.nl.example.org'), 'setlist', texts.notOurs],
    ['plain HTTP', pairingLink.replace('https:', 'http:'), 'setlist', texts.notOurs],
    ['no address', 'koppelen=abc', 'setlist', texts.notOurs],
    ['no fragment', 'https://divadi.nl/apps/zezododa/', 'setlist', texts.noPairing],
    ['an online code for the mixer', `https://divadi.nl/#online=${encodeURIComponent(onlineCode)}`, 'mix', texts.noPairing],
    ['a code of the other service', pairingLink, 'mix', bridgeTexts.codeInvalid],
    ['a broken pairing code', 'https://divadi.nl/#koppelen=@@', 'setlist', bridgeTexts.codeInvalid],
  ]) {
    assert.throws(() => scannedCode(text, service), { message }, why);
  }
});

test('pictures are decoded with their longer side at most 1,200 pixels', () => {
  for (const [width, height, expected] of [
    [640, 480, { width: 640, height: 480 }],
    [4032, 3024, { width: 1200, height: 900 }],
    [1080, 2400, { width: 540, height: 1200 }],
    [0, 0, { width: 1, height: 1 }],
  ]) {
    assert.deepEqual(decodeSize(width, height), expected, `${width}x${height}`);
  }
});

test('camera failures get their own texts', () => {
  for (const [name, text] of [
    ['NotAllowedError', texts.blocked],
    ['SecurityError', texts.blocked],
    ['NotReadableError', texts.busy],
    ['AbortError', texts.busy],
    ['NotFoundError', texts.failed],
    [undefined, texts.failed],
  ]) {
    assert.equal(cameraFailure(name ? { name } : null), text, String(name));
  }
});
