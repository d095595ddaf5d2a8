import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  challengeFits,
  directoryEndpoints,
  cleanName,
  endpoint,
  keptFeaturesOf,
  mergedEndpoints,
  nextStreamFrame,
  pairingFragment,
  proofText,
  readFrame,
  texts,
  withFound,
} from '../src/web/bridge-rules.js';

const id = '0b7e3c1a-5d2f-4e8b-9a61-2f4c8d9e0a13';
const root = 'ab'.repeat(32);
const token = 'cd'.repeat(32);
const good = { id, host: `${id}.setlist.divadi.local`, port: 17770, root, namespace: 'band', service: 'setlist' };
const fragmentOf = (value) => '#koppelen=' + Buffer.from(JSON.stringify(value)).toString('base64url');
const arrayCode = (changes = {}) => {
  const code = [2, 'setlist', id, 17770, root, 'band', token, 1_900_000_000];
  for (const [at, value] of Object.entries(changes)) code[at] = value;
  return code;
};
test('endpoints follow the band host rule', () => {
  assert.deepEqual(endpoint({ ...good, name: ' Band\tlaptop\u007f ' }, 'setlist'), { ...good, name: 'Bandlaptop' });
  for (const change of [
    { id: id.toUpperCase() },
    { id: id.replace('-4e8b', '-3e8b') },
    { host: `${id}.mix.divadi.local` },
    { host: `${id}.setlist.divadi.local.evil` },
    { port: 1023 },
    { port: 65536 },
    { port: 17770.5 },
    { root: root.slice(1) },
    { namespace: '' },
    { namespace: 'x'.repeat(81) },
    { service: 'mix' },
  ]) {
    assert.throws(() => endpoint({ ...good, ...change }, 'setlist'), { message: texts.endpointInvalid }, JSON.stringify(change));
  }
  assert.equal(cleanName('x'.repeat(90)).length, 80);
});

test('pairing fragments in both forms, and their refusals', () => {
  const code = pairingFragment(fragmentOf(arrayCode()), 'setlist');
  assert.deepEqual(code, {
    version: 1, ...good, token, expires: 1_900_000_000, profile: `/api/bandapp/v1/browser/profile/${root}.mobileconfig`,
  });
  assert.deepEqual(pairingFragment(fragmentOf({ ...code, name: 'Laptop' }), 'setlist'), { ...code, name: 'Laptop' });
  assert.equal(pairingFragment('#anders=1', 'setlist'), null);
  for (const [fragment, message] of [
    ['#koppelen=' + 'A'.repeat(5_991), texts.codeTooLarge],
    [fragmentOf(arrayCode().slice(0, 7)), texts.codeInvalid],
    [fragmentOf(arrayCode({ 0: 1 })), texts.codeInvalid],
    [fragmentOf(arrayCode({ 1: 'mix' })), texts.codeInvalid],
    [fragmentOf(arrayCode({ 7: 0 })), texts.codeInvalid],
    [fragmentOf(arrayCode({ 6: 'kort' })), texts.codeInvalid],
    [fragmentOf(arrayCode({ 3: 80 })), texts.endpointInvalid],
    [fragmentOf({ ...code, profile: '/elders' }), texts.codeInvalid],
    [fragmentOf({ ...code, version: 2 }), texts.codeInvalid],
    ['#koppelen=' + Buffer.from([0xff, 0xfe]).toString('base64url'), texts.codeInvalid],
    ['#koppelen=!!', texts.codeInvalid],
  ]) {
    assert.throws(() => pairingFragment(fragment, 'setlist'), { message }, fragment.slice(0, 60));
  }
  assert.equal(('#koppelen=' + 'A'.repeat(5_991)).length, 6_001);
});

test('a challenge must name the target exactly', () => {
  const challenge = {
    protocol: 'divadi-browser-1', bridge: id, root, namespace: 'band', service: 'setlist',
    epoch: '6a3f1c52-2b1e-4c7e-9b8a-1f2e3d4c5b6a', nonce: 'ef'.repeat(32),
  };
  assert.equal(challengeFits(challenge, good, 'setlist'), true);
  for (const change of [
    { nonce: 'ef'.repeat(32).slice(1) },
    { nonce: 'EF'.repeat(32) },
    { epoch: 'not-a-uuid' },
    { protocol: 'divadi-local-browser-1' },
    { bridge: '6a3f1c52-2b1e-4c7e-9b8a-1f2e3d4c5b6a' },
    { namespace: 'other' },
    { service: 'mix' },
  ]) {
    assert.equal(challengeFits({ ...challenge, ...change }, good, 'setlist'), false, JSON.stringify(change));
  }
});

test('the key proof joins its parts with NUL after the tag', () => {
  assert.equal(proofText({ bridge: 'b', epoch: 'e', nonce: 'n', grantHash: 'h' }), 'divadi-webkey-v1\0b\0e\0n\0h');
});

test('only the features this client uses are kept; frames have a size limit', () => {
  assert.deepEqual(keptFeaturesOf(['show-mode-2', 'usb-samples-1', 'agenda-1', 'mirl-1']), ['mirl-1', 'agenda-1']);
  assert.deepEqual(keptFeaturesOf('mirl-1'), []);
  const frame = (chars) => `{"a":"${'x'.repeat(chars - 8)}"}`;
  assert.equal(frame(7_340_032).length, 7_340_032);
  assert.equal(readFrame(frame(7_340_032)).a.length, 7_340_024);
  assert.throws(() => readFrame(frame(7_340_033)), { message: texts.frameTooLarge });
  for (const bad of ['{', '"text"', '[1]', 'null']) assert.throws(() => readFrame(bad), { message: texts.frameInvalid }, bad);
});

test('stored endpoints: the target first, one per id, of its band, at most 64', () => {
  const other = (n, changes = {}) => ({ ...good, id: `${String(n).padStart(8, '0')}-0000-4000-8000-000000000000`, host: `${String(n).padStart(8, '0')}-0000-4000-8000-000000000000.setlist.divadi.local`, ...changes });
  const list = mergedEndpoints(good, [other(1), good, other(2, { root: 'ee'.repeat(32) }), { bad: true }], [other(1), other(3)], 'setlist');
  assert.deepEqual(list.map((entry) => entry.id), [id, other(1).id, other(3).id]);
  const many = Array.from({ length: 80 }, (_, n) => other(n + 10));
  assert.equal(mergedEndpoints(good, many, many, 'setlist').length, 64);
});

test('assistant stream frames come in order, one event each', () => {
  const frame = (n, event = 'text', data = {}) => ({ type: 'mirl', stream: 's', n, event, data });
  const next = (value, last) => nextStreamFrame(value, JSON.stringify(value), last);
  assert.equal(next(frame(1), 0), true);
  assert.equal(next(frame(2, 'end'), 1), true);
  assert.equal(next(frame(3), 1), false);
  assert.equal(next(frame(1), 1), false);
  assert.equal(next(frame(2, 'shout'), 1), false);
  assert.equal(next(frame(2, 'text', []), 1), false);
  assert.equal(next(frame(2, 'text', null), 1), false);
  const big = frame(2, 'text', { text: 'é'.repeat(131_072) });
  assert.equal(next(big, 1), false);
});

test('a directory answer counts only for the stored band, its endpoints checked', () => {
  const record = { root, namespace: 'band' };
  const answer = { protocol: 'divadi-browser-directory-1', root, namespace: 'band', service: 'setlist', endpoints: [
    { ...good, local_http_port: 17775, lan_ipv4: Array.from({ length: 9 }, (_, i) => `10.0.0.${i + 1}`), public_key_hash: 'AB'.repeat(32) },
    { ...good, id: id.replace('0b7e', '1b7e'), host: `${id.replace('0b7e', '1b7e')}.setlist.divadi.local`, local_http_port: 17774 },
    { ...good, port: 80 },
  ] };
  const found = directoryEndpoints(answer, record, 'setlist');
  assert.equal(found.length, 2);
  assert.equal(found[0].lan_ipv4.length, 8);
  assert.equal('public_key_hash' in found[0], false);
  assert.equal('local_http_port' in found[1], false);
  for (const change of [{ protocol: 'x' }, { root: 'cd'.repeat(32) }, { service: 'mix' }, { endpoints: new Array(65).fill(good) }]) {
    assert.equal(directoryEndpoints({ ...answer, ...change }, record, 'setlist'), null, JSON.stringify(change).slice(0, 40));
  }
  const stored = Array.from({ length: 64 }, (_, i) => ({ id: `old-${i}` }));
  assert.equal(withFound(stored, [{ id: 'new' }]).length, 64);
  assert.deepEqual(withFound([{ id: 'a', port: 1 }], [{ id: 'a', port: 2 }, { id: 'b' }]), [{ id: 'a', port: 2 }, { id: 'b' }]);
});
