// What the page keeps of its script errors, the report it builds of itself
// and the diagnosis requests it accepts.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { filterError, remembered } from '../src/support/error-filter.js';
import { validate, webReport } from '../src/support/web-report.js';

test('secrets, song content, addresses and personal details are filtered out', () => {
  const cases = [
    ['Wachtwoord: geheim123 daarna', '[weggefilterd] daarna'],
    ['api_key=abc en apikey#x', '[weggefilterd] en [weggefilterd]'],
    ['Pairing-Code 1234', '[weggefilterd]'],
    ['songtekst: la la la', '[weggefilterd]'],
    ['zie https://divadi.nl/x?y=1 nu', 'zie [weggefilterd] nu'],
    ['pad C:\\Users\\ann\\x.txt weg', 'pad [weggefilterd] weg'],
    ['in /home/ann/lied.txt', 'in [weggefilterd]'],
    ['Fout bij 192.168.1.20:17768 verbinding', 'Fout bij [weggefilterd] verbinding'],
    ['mac aa:bb:cc:dd:ee:ff', 'mac [weggefilterd]'],
    ['id 3f2b8c1e-aaaa-4bbb-8ccc-123456789012', 'id [weggefilterd]'],
    ['mail anna@example.com', 'mail [weggefilterd]'],
    ['bel +31 (06) 1234-5678', 'bel [weggefilterd]'],
    ['nummer 123456 en 12345', 'nummer [weggefilterd] en 12345'],
    ['sleutel ' + 'A'.repeat(32), 'sleutel [weggefilterd]'],
    ['zei "' + 'x'.repeat(30) + '" toen', 'zei [weggefilterd] toen'],
    ['een\nregel\u0007', 'een regel '],
    ['versie 0.9.56', 'versie 0.9.56'],
  ];
  for (const [text, filtered] of cases) assert.equal(filterError(text), filtered, text);
  assert.equal(filterError('a '.repeat(2000)).length, 300);
});

test('the error list keeps 30, drops repeats of the last and empty texts', () => {
  let list = [];
  for (let i = 0; i < 31; i += 1) list = remembered(list, 'fout ' + String.fromCharCode(97 + (i % 26)) + (i % 10));
  assert.equal(list.length, 30);
  assert.equal(list[0], 'fout b1');
  assert.equal(remembered(list, 'fout e0'), list);
  assert.equal(remembered(list, '\u0001\u0002'), list);
  assert.deepEqual(remembered(['A'], 'code 123456').slice(-1), ['code [weggefilterd]']);
});

test('the web report has one app entry of fixed members', () => {
  const report = webReport({ app: 'mixlane-web', version: 'v1', online: true, connected_according_to_app: false,
    band_connected: true, token: 'weg' }, '0.9.56', ['fout'], 1700000000);
  assert.deepEqual(report, {
    protocol: 'divadi-diagnose-1', member: '', generated_at: 1700000000,
    apps: [{ app: 'mixlane', version: '0.9.56', platform: 'web', available: true, network: { direct_internet: true },
      mixer: { connected: false }, recorder: {}, mirl: { status: 'Verbonden met de band' }, logs: ['fout'] }],
  });
  assert.equal(webReport(null, 'x', [], 1).apps[0].version, null);
  assert.equal(webReport(null, 'x', [], 1).apps[0].app, 'zezododa');
});

test('a diagnosis request has exactly a detail and a plain device name', () => {
  assert.ok(validate({ detail: 'diagnose', device: 'Tablet' }));
  assert.ok(validate({ detail: 'status', device: 'x'.repeat(100) }));
  for (const bad of [null, [], { detail: 'diagnose' }, { detail: 'x', device: 'T' }, { detail: 'status', device: 'x'.repeat(101) },
    { detail: 'status', device: 'a\nb' }, { detail: 'status', device: 'T', extra: 1 }, { detail: 'status', device: 5 }])
    assert.equal(validate(bad), false, JSON.stringify(bad));
});
