import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  accessClaims,
  grantReply,
  loginNeeded,
  localDestinations,
  memberChoice,
  privateAddress,
  renewalDue,
  texts,
  webLogoutKey,
} from '../src/web/access-rules.js';

const now = 1_900_000_000_000;
const day = 86_400;
const identity = { id: 'browser-1', public_key: 'KEY' };
const grantFor = (claims) => ({ payload: JSON.stringify({ browser: 'browser-1', public_key: 'KEY', service: 'setlist', namespace: 'band', member: 'library', writable: false, expires: now / 1000 + 90 * day, ...claims }) });
test('a grant counts only for this browser, app and band while it lasts', () => {
  assert.ok(accessClaims(grantFor({}), 'band', identity, 'setlist', now));
  for (const change of [{ browser: 'other' }, { public_key: 'OTHER' }, { service: 'mix' }, { namespace: 'x' }, { expires: now / 1000 }]) {
    assert.equal(accessClaims(grantFor(change), 'band', identity, 'setlist', now), null, JSON.stringify(change));
  }
  assert.equal(accessClaims({ payload: '{' }, 'band', identity, 'setlist', now), null);
});

test('renewal without force only in the grant\'s last 30 days', () => {
  for (const [days, due] of [[31, false], [30, true], [29, true]]) {
    assert.equal(renewalDue({ expires: now / 1000 + days * day }, now), due, `${days} days`);
  }
  assert.equal(renewalDue({ expires: now / 1000 + 31 * day }, now, true), true);
  assert.equal(renewalDue(null, now, true), false);
});

test('login replies: one grant form, a member list of 1 to 20 names', () => {
  const reply = { protocol: 'divadi-web-password-1', grant: grantFor({}), root: 'ab'.repeat(32), namespace: 'band', endpoints: [], member: 'Anna', local_ticket: null };
  assert.equal(grantReply(reply, identity, 'setlist', now), reply);
  for (const change of [{ protocol: 'divadi-web-password-2' }, { root: 'AB'.repeat(32) }, { endpoints: new Array(65).fill({}) }, { namespace: 'other' }, { grant: grantFor({ browser: 'b2' }) }]) {
    assert.throws(() => grantReply({ ...reply, ...change }, identity, 'setlist', now), { message: texts.wrongApp }, JSON.stringify(change).slice(0, 60));
  }
  assert.deepEqual(memberChoice({ members: ['Anna', 'Bram'] }), ['Anna', 'Bram']);
  for (const members of [[], Array.from({ length: 21 }, (_, i) => `Lid ${i}`), ['x'.repeat(81)], [7], 'Anna']) {
    assert.throws(() => memberChoice({ members }), { message: texts.badMembers });
  }
});

test('private addresses of the LAN', () => {
  for (const [address, valid] of [
    ['192.168.1.20', true], ['192.168.1.255', false], ['192.168.1.0', false], ['172.32.0.1', false],
    ['172.16.0.1', true], ['172.31.255.254', true], ['169.254.3.4', true], ['10.0.0.1', true], ['8.8.8.8', false],
    ['10.0.0.256', false], ['10.0.0', false], ['010.0.0.1x', false],
  ]) {
    assert.equal(privateAddress(address), valid, address);
  }
});

test('a stored ticket opens each device by its addresses, then by its name', () => {
  const id = '0b7e3c1a-5d2f-4e8b-9a61-2f4c8d9e0a13';
  const ticket = {
    payload: JSON.stringify({ version: 1, service: 'setlist', writable: false, member: 'library', namespace: 'band', expires: now / 1000 + day }),
    signature: 's', certificate: 'c', intermediate: 'i',
  };
  const endpoint = {
    id, host: `${id}.setlist.divadi.local`, port: 17770, root: 'ab'.repeat(32), namespace: 'band', service: 'setlist',
    name: 'Band\tlaptop', local_http_port: 17775, lan_ipv4: ['192.168.1.255', '192.168.1.20'], public_key_hash: 'cd'.repeat(32),
  };
  const record = { member: 'Anna', namespace: 'band', root: 'ab'.repeat(32), local_ticket: ticket, endpoints: [endpoint, { ...endpoint, local_http_port: 17774 }] };
  const destinations = localDestinations(record, 'setlist', now);
  const fragment = '#local=' + encodeURIComponent(JSON.stringify(ticket));
  assert.deepEqual(destinations.map((entry) => [entry.url, entry.fallback, entry.name]), [
    [`http://192.168.1.20:17775/${fragment}`, false, 'Bandlaptop'],
    [`http://${id}.setlist.divadi.local:17775/${fragment}`, true, 'Bandlaptop'],
  ]);
  const big = { ...ticket, signature: 'x'.repeat(24_001 - JSON.stringify(ticket).length + 1) };
  assert.equal(JSON.stringify(big).length, 24_001);
  assert.deepEqual(localDestinations({ ...record, local_ticket: big }, 'setlist', now), []);
  const personal = { ...ticket, payload: ticket.payload.replace('"library"', '"Anna"') };
  assert.deepEqual(localDestinations({ ...record, local_ticket: personal }, 'setlist', now), []);
});

test('a logout removes the web apps\' own keys only', () => {
  for (const [key, removed] of [
    ['setlist.theme.v1', true], ['mixlane.view', true], ['mirl.draft', true], ['divadi.metronome.mode', true],
    ['divadi-access-setlist', true], ['divadi-auto-follow-attempt', true], ['divadi-web-logout', false],
    ['divadi-web-local-logout-pending', false], ['setlistx.theme', false], ['other', false],
    ['member-profile:band%201:Anna', true], ['member-profiles', false],
  ]) {
    assert.equal(webLogoutKey(key), removed, key);
  }
});

test('a browser paired by code is asked for the band password until it has a member', () => {
  const base = { fragment: '', claims: { member: 'library' }, passwordRecord: null, legacyUsable: false, pendingPair: null, service: 'setlist', now };
  for (const [change, needed] of [
    [{}, true],
    [{ passwordRecord: { member: 'Anna' } }, false],
    [{ service: 'mix' }, false],
    [{ claims: null, passwordRecord: { member: 'Anna' } }, true],
    [{ fragment: '#koppelen=abc' }, false],
    [{ fragment: '#online=abc' }, false],
    [{ claims: null, legacyUsable: true }, false],
    [{ claims: null, pendingPair: { expires: now + 1 } }, false],
    [{ claims: null, pendingPair: { expires: now } }, true],
  ]) {
    assert.equal(loginNeeded({ ...base, ...change }), needed, JSON.stringify(change));
  }
});
