import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  accessStatusLine,
  connectionHelp,
  connectionLinks,
  connectionStatus,
  lastOpenedFirst,
  logoutQuestion,
  logoutWarnings,
  texts,
} from '../src/web/connection-rules.js';

test('the band-connection status: connected first, then the own choice, then the search', () => {
  for (const [facts, state, text] of [
    [{ connected: true, targetName: 'Keyboard', selfChosen: true, phase: 'searching' }, 'connected', 'Verbonden met Keyboard'],
    [{ connected: true, targetName: '' }, 'connected', 'Verbonden met bandtoestel'],
    [{ connected: false, selfChosen: true, phase: 'connecting', destinationName: 'Keyboard' }, 'offline', texts.selfChosen],
    [{ connected: false, phase: 'connecting', destinationName: 'Keyboard' }, 'searching', 'Verbinden met Keyboard…'],
    [{ connected: false, phase: 'searching' }, 'searching', 'Bandwifi zoeken…'],
    [{ connected: false, phase: 'offline' }, 'offline', 'Niet verbonden met de band'],
  ]) {
    assert.deepEqual(connectionStatus(facts), { state, text }, JSON.stringify(facts));
  }
});

test('the help names the app and warns that a listed device may be away', () => {
  const plain = connectionHelp('mix', { selfChosen: false, known: false });
  assert.match(plain, /houd Mixlane op een bandtoestel open/);
  assert.ok(!plain.includes(texts.known));
  assert.ok(connectionHelp('setlist', { selfChosen: false, known: true }).endsWith(texts.known));
  assert.equal(connectionHelp('setlist', { selfChosen: true, known: true }), texts.selfHelp);
});

test('address routes are numbered, a device\'s host-name route goes under the other route', () => {
  const port = 17775;
  const host = 'b0000000-0000-4000-8000-000000000002.setlist.divadi.local';
  const links = connectionLinks([
    { id: 'a', name: '', fallback: false, url: `http://192.168.1.20:${port}/#local=x` },
    { id: 'a', name: '', fallback: false, url: `http://10.0.0.3:${port}/#local=x` },
    { id: 'a', name: '', fallback: true, url: `http://a.setlist.divadi.local:${port}/#local=x` },
    { id: 'b', name: 'Drums', fallback: false, url: `http://${host}:${port}/#local=x` },
  ]);
  assert.deepEqual(links.main.map((entry) => entry.text), ['Open Bandtoestel 1', 'Open Bandtoestel 2', 'Open Drums via toestelnaam']);
  assert.deepEqual(links.other.map((entry) => entry.text), ['Open bandtoestel via toestelnaam']);
  assert.deepEqual(lastOpenedFirst([{ id: 'a' }, { id: 'b' }, { id: 'b' }], 'b').map((entry) => entry.id), ['b', 'b', 'a']);
});

test('the access status line puts its three parts together', () => {
  assert.equal(
    accessStatusLine({ offlineReady: true, dataStored: true, ready: true, bandReady: true }),
    'App opgeslagen. Gegevens bewaard. Lokale bandverbinding getest en gereed.',
  );
  assert.equal(
    accessStatusLine({ offlineReady: false, dataStored: false, ready: true, bandReady: false }),
    'App wordt nog offline opgeslagen. Wacht op je bandgegevens. Verbonden met een bandtoestel; wacht op actuele gegevens.',
  );
  assert.ok(accessStatusLine({ offlineReady: true, dataStored: true, ready: false, bandReady: true }).endsWith(texts.bandAwaited));
});

test('the logout question lists what would be lost, each once', () => {
  const none = logoutQuestion(logoutWarnings([['browser-key', {}], ['pending-pair-setlist', {}], ['mix-profiles', { generation: 2 }]]));
  assert.equal(none, [texts.logoutIntro, '', texts.logoutKeep, '', texts.logoutGo].join('\n'));
  const records = [['setlist', { raw: '{}' }], ['pending-pair-setlist', { data: 'x' }], ['mix-profiles', { generation: 1, Anna: {} }]];
  const profiles = [['member-profile:band:Anna', { dirty: [], recovery: [], seedData: null }], ['member-profile:band:Bram', { dirty: [{}] }]];
  assert.deepEqual(logoutWarnings(records, profiles), [texts.logoutLibrary, texts.logoutProfiles, texts.logoutPairings]);
  assert.deepEqual(logoutWarnings([], [['member-profile:band:Anna', { recovery: [{}] }]]), [texts.logoutProfiles]);
  assert.deepEqual(logoutWarnings([], [['member-profile:band:Anna', { dirty: [], recovery: [] }]]), []);
  assert.equal(
    logoutQuestion([texts.logoutLibrary]),
    [texts.logoutIntro, '', texts.logoutLibrary, '', texts.logoutKeep, '', texts.logoutGo].join('\n'),
  );
});
