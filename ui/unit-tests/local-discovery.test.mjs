import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { test } from 'node:test';

import { verifyLocalDiscovery } from '../src/web/local-discovery.js';

const subtle = globalThis.crypto.subtle;
const pair = await subtle.generateKey({ name: 'ECDSA', namedCurve: 'P-256' }, true, ['sign', 'verify']);
const spki = Buffer.from(await subtle.exportKey('spki', pair.publicKey));
const now = 1_900_000_000_000;
const nonce = '6a3f1c52-2b1e-4c7e-9b8a-1f2e3d4c5b6a';
const destination = {
  id: '0b7e3c1a-5d2f-4e8b-9a61-2f4c8d9e0a13',
  root: 'ab'.repeat(32),
  namespace: 'band',
  public_key_hash: createHash('sha256').update(spki).digest('hex'),
};

async function envelope(changes = {}, { key = spki, text } = {}) {
  const payload = text ?? JSON.stringify({
    id: destination.id, issued: now / 1000, namespace: 'band', nonce, protocol: 'divadi-local-discovery-1',
    public_key: key.toString('base64'), root: destination.root, service: 'setlist', ...changes,
  });
  const signature = await subtle.sign({ name: 'ECDSA', hash: 'SHA-256' }, pair.privateKey, new TextEncoder().encode(`divadi-local-discovery-1\0${payload}`));
  return { payload, signature: Buffer.from(signature).toString('base64') };
}

test('a signed, fresh answer for our nonce proves the device', async () => {
  assert.equal(spki.length, 91);
  assert.equal(await verifyLocalDiscovery(await envelope(), destination, nonce, now, 'setlist'), true);
  assert.equal(await verifyLocalDiscovery(await envelope({ issued: now / 1000 - 30 }), destination, nonce, now, 'setlist'), true);
});

test('answers that prove nothing are refused', async () => {
  const ninth = JSON.stringify({ ...JSON.parse((await envelope()).payload), extra: 1 });
  const shortKey = spki.subarray(0, 90);
  const cases = [
    ['31 s old', await envelope({ issued: now / 1000 - 31 })],
    ['31 s ahead', await envelope({ issued: now / 1000 + 31 })],
    ['ninth member', await envelope({}, { text: ninth })],
    ['90-byte key', await envelope({}, { key: shortKey })],
    ['another nonce', await envelope({ nonce: '00000000-0000-4000-8000-000000000000' })],
    ['another service', await envelope({ service: 'mix' })],
    ['another root', await envelope({ root: 'cd'.repeat(32) })],
    ['another protocol', await envelope({ protocol: 'divadi-local-discovery-2' })],
    ['issued as text', await envelope({ issued: String(now / 1000) })],
  ];
  const tampered = await envelope();
  tampered.signature = Buffer.from(Buffer.from(tampered.signature, 'base64').map((byte, i) => (i === 5 ? byte ^ 1 : byte))).toString('base64');
  cases.push(['tampered signature', tampered]);
  const big = await envelope();
  big.payload = big.payload + ' '.repeat(1801 - big.payload.length);
  cases.push(['payload over 1,800', big]);
  for (const [what, answer] of cases) {
    assert.equal(await verifyLocalDiscovery(answer, destination, nonce, now, 'setlist'), false, what);
  }
  assert.equal(await verifyLocalDiscovery(await envelope(), { ...destination, public_key_hash: 'AB'.repeat(32) }, nonce, now, 'setlist'), false);
  assert.equal(await verifyLocalDiscovery(null, destination, nonce, now, 'setlist'), false);
});
