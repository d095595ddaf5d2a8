import assert from 'node:assert/strict';
import { test } from 'node:test';

import { deviceLines as browserLines, statusLine, validUntil } from '../src/network/bridge-texts.js';
import { firstStart, stateLine as onlineLine, texts as online } from '../src/network/online-texts.js';
import {
  configurationKey,
  deviceLines,
  leaderNotice,
  leadershipKey,
  stateLine,
  statusText,
} from '../src/network/peer-rules.js';

const me = 'a0000000-0000-4000-8000-000000000001';
const bas = { id: 'b0000000-0000-4000-8000-000000000002', name: 'Bas', online: true, publish: false, error: '' };
const drums = { id: 'c0000000-0000-4000-8000-000000000003', name: 'Drums', online: false, publish: true, error: 'Geen route' };
const network = (members) => ({ enabled: true, id: me, peers: [], ...members });

test('the peer status line', () => {
  for (const [why, members, text] of [
    ['network off', { enabled: false }, 'Onderlinge verbinding uit'],
    ['following live', { follow: bas.id, following_live: true, peers: [bas] }, 'Volgt Bas'],
    ['following live, leader unknown', { follow: 'x', following_live: true }, 'Volgt de bandleider'],
    ['waiting for the leader', { follow: bas.id, peers: [bas] }, 'Volgen · wacht op Bas'],
    ['waiting for any leader', { auto_follow: true }, 'Volgen · wacht op een leider'],
    ['leading', { publish: true }, 'Jij kiest · de band volgt jou'],
    ['alone', { private_browse: true }, 'Zelf bedienen · alleen op dit toestel'],
    ['one device online', { peers: [bas, drums] }, 'Bibliotheek gekoppeld · 1 apparaat'],
    ['two devices online', { peers: [bas, { ...drums, online: true }] }, 'Bibliotheek gekoppeld · 2 apparaten'],
    ['only this device', { peers: [{ id: me, name: 'Ik', online: true }] }, 'Wacht op een ander apparaat'],
  ]) {
    assert.equal(statusText(network(members)), text, why);
  }
  assert.equal(stateLine(network({ error: 'Poort bezet' })), 'Wacht op een ander apparaat · Poort bezet');
});

test('leader notices and the device list', () => {
  assert.equal(leaderNotice(network({ publish: true })), 'Jij bent nu de leider. De band volgt jouw nummerkeuze.');
  assert.equal(leaderNotice(network({ follow: bas.id, peers: [bas] })), 'Je volgt nu Bas.');
  assert.equal(leaderNotice(network({ auto_follow: true })), 'Je volgt nu de nieuwe bandleider.');
  assert.equal(leaderNotice(network({})), 'Er is een nieuwe bandleider.');
  assert.equal(leadershipKey(network({ leadership: { leader: bas.id } })), null);
  assert.deepEqual(deviceLines(network({ publish: true, peers: [{ id: me, name: 'Ik' }, bas, drums] })), [
    { name: '', text: 'Dit toestel · app actief · deelt nummerkeuze' },
    { name: 'Bas', text: 'Verbonden' },
    { name: 'Drums', text: 'Offline · deelt nummerkeuze · Geen route' },
  ]);
  assert.equal(deviceLines(network({ enabled: false }))[0].text, 'Dit toestel · app actief · onderlinge verbinding uit');
  // A new position is no change of configuration; a new leader is.
  const base = network({ leadership: { choice: 'x' } });
  assert.equal(configurationKey({ ...base, position: { index: 2 } }), configurationKey(base));
  assert.notEqual(configurationKey({ ...base, auto_follow: true }), configurationKey(base));
});

test('the online library line and the first start', () => {
  for (const [why, cloud, text] of [
    ['not linked', { configured: false }, 'Nog niet aangemeld.'],
    ['off', { configured: true, enabled: false, name: 'Laptop' }, 'Laptop · Online bijwerken staat uit.'],
    ['busy', { configured: true, enabled: true, busy: true }, 'Bibliotheek online bijwerken…'],
    ['waiting', { configured: true, enabled: true, error: 'Geen internet', warning: 'Let op' }, 'Wacht op internet om de bibliotheek bij te werken. · Geen internet · Let op'],
  ]) {
    assert.equal(onlineLine(cloud), text, why);
  }
  assert.match(onlineLine({ configured: true, enabled: true, last_success: 1_700_000_000 }), /^Bijgewerkt \d/);
  assert.deepEqual(firstStart({ configured: false }, 'Laptop'), { device: 'Dit apparaat: Laptop', intro: online.signIn, status: online.signInBelow });
  assert.equal(firstStart({ configured: true, busy: true }).status, 'Je bandbibliotheek wordt opgehaald…');
  assert.equal(firstStart({ configured: true, last_success: 5 }).status, 'De online bibliotheek is bijgewerkt.');
  assert.equal(firstStart({ configured: true, warning: 'W' }).status, 'W');
  assert.equal(firstStart({ configured: true }).intro, 'Je bibliotheek wordt automatisch bijgewerkt.');
});

test('the web bridge line and its browsers', () => {
  for (const [why, status, text] of [
    ['off', { enabled: false, ready: true }, 'Webverbinding staat uit.'],
    ['ready', { enabled: true, ready: true, clients: 1 }, 'Gereed · 1 webapparaten verbonden'],
    ['failed', { enabled: true, ready: false, error: 'Webbruglistener niet beschikbaar' }, 'Webbruglistener niet beschikbaar'],
    ['not set up', { enabled: true, ready: false, error: '' }, 'Meld deze app aan met het bandwachtwoord. De webverbinding wordt daarna automatisch ingericht.'],
  ]) {
    assert.equal(statusLine(status), text, why);
  }
  const devices = [
    { name: 'Telefoon', member: null, revoked: false },
    { name: 'Tablet', member: 'Bram', revoked: false },
    { name: 'Oud', member: null, revoked: true },
  ];
  assert.deepEqual(browserLines({ devices }), ['Telefoon', 'Tablet · Bram']);
  assert.match(validUntil(1_700_000_000), /^Geldig tot \d\d:\d\d$/);
});
