// The browser enrolment's rules: what it signs, what it asks for, when a
// stored grant counts as a link, and which approved deliveries are this
// browser's.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { deliveryClaims, linked, proofText, startPayload } from '../src/onboarding/enrollment-rules.js';

test('the signed text joins tag, action, browser, time, nonce and payload hash with NUL', () => {
  const text = proofText({ action: 'poll', browser: 'b-1', milliseconds: 17, nonce: 'n', payloadHash: 'f'.repeat(64) });
  assert.equal(text, `divadi-onboard-1\0poll\0b-1\x0017\0n\0${'f'.repeat(64)}`);
});

test('the join request names the page, cut to 40 characters, or the web app', () => {
  assert.deepEqual(startPayload('setlist', 'Zezododa'), { service: 'setlist', version: '0.0.1', name: 'Zezododa', platform: 'Web' });
  assert.equal(startPayload('setlist', 'x'.repeat(41)).name, 'x'.repeat(40));
  assert.equal(startPayload('mix', '').name, 'DIVADI webapp');
  assert.equal(startPayload('setlist', 'Zezododa', 'a'.repeat(64)).invitation, 'a'.repeat(64));
});

test('a stored grant is a link unless the bridge says it was revoked or expired', () => {
  const record = { grant: { payload: '{}' } };
  for (const [stored, error, expected] of [
    [null, '', false],
    [{}, '', false],
    [record, '', true],
    [record, 'Geen verbinding met de band.', true],
    [record, 'Webtoegang is ingetrokken.', false],
    [record, 'Deze toegang is verlopen.', false],
  ]) {
    assert.equal(linked(stored, error), expected, `${JSON.stringify(stored)} ${error}`);
  }
});

test("an approved delivery counts only for this browser's key, service and band", () => {
  const me = { browser: 'b-1', publicKey: 'KEY', service: 'setlist', now: 1_000_000 };
  const claims = { browser: 'b-1', public_key: 'KEY', service: 'setlist', namespace: 'band', member: 'Anna', expires: 2_000 };
  const delivery = (change = {}, claimChange = {}) => ({
    grant: { payload: JSON.stringify({ ...claims, ...claimChange }) },
    root: 'c'.repeat(64),
    namespace: 'band',
    endpoints: [{ id: 'x' }],
    ...change,
  });
  assert.equal(deliveryClaims(delivery(), me).member, 'Anna');
  for (const [why, given] of [
    ['another browser', delivery({}, { browser: 'b-2' })],
    ['another key', delivery({}, { public_key: 'OTHER' })],
    ['another service', delivery({}, { service: 'mix' })],
    ["the grant's band is not the delivery's", delivery({ namespace: 'other' })],
    ['expired', delivery({}, { expires: 999 })],
    ['a root of 63 digits', delivery({ root: 'c'.repeat(63) })],
    ['an upper-case root', delivery({ root: 'C'.repeat(64) })],
    ['no endpoints', delivery({ endpoints: [] })],
    ['no grant', delivery({ grant: null })],
    ['a payload that is no JSON', delivery({ grant: { payload: '{' } })],
    ['nothing', undefined],
  ]) {
    assert.equal(deliveryClaims(given, me), null, why);
  }
});
