import assert from 'node:assert/strict';
import { test } from 'node:test';

import { bounded, checkManifest, onlineFragment, pairingLeader, texts } from '../src/web/cloud-rules.js';

const token = `divadi_token1_${'ab12'.repeat(16)}`;
const code = `divadi-cloud-1|https://divadi.nl|${token}`;

test('device codes as address fragments', () => {
  assert.equal(onlineFragment(`#online=${encodeURIComponent(code)}`), code);
  assert.equal(onlineFragment('#koppelen=abc'), null);
  assert.equal(onlineFragment(''), null);
  for (const [why, fragment] of [
    ['upper-case hex', `#online=${encodeURIComponent(code.replace(/ab/g, 'AB'))}`],
    ['another site', `#online=${encodeURIComponent(code.replace('divadi.nl', 'divadi.nl.example'))}`],
    ['another label', `#online=${encodeURIComponent(code.replace('cloud-1', 'cloud-2'))}`],
    ['a short token', `#online=${encodeURIComponent(code.slice(0, -1))}`],
    ['a fourth part', `#online=${encodeURIComponent(`${code}|x`)}`],
    ['broken escape', `#online=${encodeURIComponent(code)}%E0%A4%A`],
    ['too long', `#online=${encodeURIComponent(code)}${' '.repeat(600)}`],
  ]) {
    assert.throws(() => onlineFragment(fragment), { message: texts.codeInvalid }, why);
  }
});

const own = '6f1c2a4e-8b3d-4c5e-9f60-718293a4b5c6';
const entry = { hash: 'a'.repeat(64), size: 10 };
const manifest = (change) => {
  const value = { protocol: 'divadi-cloud-1', max_bytes: 6291456, device_id: own, devices: [{ id: own, name: 'Bas', current: entry, previous: null }] };
  change(value);
  return JSON.stringify(value);
};
const other = (i) => `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`;

test('a manifest is checked before anything is fetched', () => {
  const checked = checkManifest(manifest(() => {}));
  assert.equal(checked.own.name, 'Bas');
  assert.deepEqual(checked.own.current, entry);
  const fill = (count) => (m) => m.devices.push(...Array.from({ length: count }, (_, i) => ({ id: other(i), name: `d${i}` })));
  assert.equal(checkManifest(manifest(fill(127))).devices.length, 128);
  for (const [why, change, message] of [
    ['129 devices', fill(128), texts.devicesInvalid],
    ['no devices', (m) => (m.devices = []), texts.devicesInvalid],
    ['a tab in a name', (m) => (m.devices[0].name = 'Ba\ts'), texts.devicesInvalid],
    ['a name of 161 characters', (m) => (m.devices[0].name = 'é'.repeat(161)), texts.devicesInvalid],
    ['an id twice', (m) => m.devices.push({ id: own, name: 'again' }), texts.devicesInvalid],
    ['another protocol', (m) => (m.protocol = 'divadi-cloud-2'), texts.devicesInvalid],
    ['another size limit', (m) => (m.max_bytes = 1), texts.devicesInvalid],
    ['a version-1 own id', (m) => (m.device_id = own.replace('-4c5e', '-1c5e')), texts.devicesInvalid],
    ['an upper-case hash', (m) => (m.devices[0].current = { hash: 'A'.repeat(64), size: 1 }), texts.snapshotInvalid],
    ['a size past the limit', (m) => (m.devices[0].current = { hash: 'a'.repeat(64), size: 6291457 }), texts.snapshotInvalid],
    ['a fractional size', (m) => (m.devices[0].previous = { hash: 'a'.repeat(64), size: 1.5 }), texts.snapshotInvalid],
    ['the own device missing', (m) => (m.device_id = other(1)), texts.ownMissing],
  ]) {
    assert.throws(() => checkManifest(manifest(change)), { message }, why);
  }
  assert.throws(() => checkManifest('{'), { message: texts.devicesInvalid });
});

test('the online leader is a UUID or absent', () => {
  assert.equal(pairingLeader('{"pairing":{}}'), null);
  assert.equal(pairingLeader(`{"pairing":{"leader":"${own}"}}`), own);
  assert.throws(() => pairingLeader('{"pairing":{"leader":"chef"}}'), { message: texts.leaderInvalid });
});

function answer(chunks, length) {
  let cancelled = false;
  const body = new ReadableStream({
    pull(controller) {
      if (chunks.length === 0) controller.close();
      else controller.enqueue(chunks.shift());
    },
    cancel() {
      cancelled = true;
    },
  });
  const headers = new Headers(length === undefined ? {} : { 'content-length': String(length) });
  return { response: { headers, body }, cancelled: () => cancelled };
}

test('answers are read within their limit as strict UTF-8', async () => {
  const bytes = new TextEncoder().encode('{"ok":"é"}');
  assert.equal(await bounded(answer([bytes]).response, bytes.length), '{"ok":"é"}');
  // Past the limit the rest is never read: the stream is cancelled.
  for (const [why, chunks, length, limit] of [
    ['declared too long', [bytes], 11, 10],
    ['more bytes than the limit', [bytes.slice(0, 6), bytes.slice(6)], undefined, 8],
  ]) {
    const { response, cancelled } = answer([...chunks], length);
    await assert.rejects(bounded(response, limit), { message: texts.tooLarge }, why);
    assert.equal(cancelled(), true, why);
  }
  await assert.rejects(bounded(answer([new Uint8Array([0x7b, 0xc3])]).response, 10), { message: texts.notText });
});
