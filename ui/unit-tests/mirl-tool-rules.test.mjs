import assert from 'node:assert/strict';
import { test } from 'node:test';

import { KIND, SMALL, UNAVAILABLE, invalidResult, validate } from '../src/mirl/tool-rules.js';

const reason = 'Volgende nummer op verzoek';

test('tool inputs: shape, members and ranges, first problem wins', () => {
  const cases = [
    ['read_agenda', null, 'Ongeldige invoer.'],
    ['read_agenda', [], 'Ongeldige invoer.'],
    ['nieuwe_tool', {}, 'Onbekende tool.'],
    ['toString', {}, 'Onbekende tool.'],
    ['read_log', { wat: 1 }, null], // unavailable: its own text answers
    ['read_agenda', { days: 7, extra: 1 }, 'Onbekend veld: extra'],
    ['read_agenda', {}, 'Veld ontbreekt: days'],
    ['read_agenda', { days: 120 }, null],
    ['read_agenda', { days: 121 }, 'Buiten bereik: days'],
    ['read_agenda', { days: 1.5 }, 'Buiten bereik: days'],
    ['read_agenda', { days: '7' }, 'Buiten bereik: days'],
    ['read_setlist', { scope: 'alles' }, 'Ongeldige keuze voor scope'],
    ['follow_song', { enabled: 'ja', reason }, 'Waar/onwaar verwacht: enabled'],
    ['follow_song', { enabled: true, reason: '   ' }, 'Ongeldige tekst: reason'],
    ['follow_song', { enabled: true, reason: 'a\tb' }, 'Ongeldige tekst: reason'],
    ['follow_song', { enabled: true, reason: 'a\u0085b' }, 'Ongeldige tekst: reason'],
    ['follow_song', { enabled: true, reason: '😀'.repeat(300) }, null],
    ['follow_song', { enabled: true, reason: 'x'.repeat(301) }, 'Ongeldige tekst: reason'],
    ['setlist_navigation', { action: 'next', id: '', reason }, null],
    ['app_status', { detail: 'diagnose', device: '' }, null],
  ];
  for (const [name, input, problem] of cases) assert.equal(validate(name, input), problem, `${name} ${JSON.stringify(input)}`);
});

test('display settings, mixer reads and personal mix changes have their own ranges', () => {
  const cases = [
    ['set_display_setting', { setting: 'lyrics_font_px', value: '7' }, 'Kies 8 t/m 48 px.'],
    ['set_display_setting', { setting: 'lyrics_font_px', value: '48' }, null],
    ['set_display_setting', { setting: 'list_font_px', value: '012' }, 'Kies 12 t/m 28 px.'],
    ['set_display_setting', { setting: 'list_font_px', value: '1e1' }, 'Kies 12 t/m 28 px.'],
    ['set_display_setting', { setting: 'theme', value: 'blauw' }, 'Kies uit: donker, licht, eigen'],
    ['set_display_setting', { setting: 'show_chords', value: 'aan' }, null],
    ['read_mixer', { section: 'channel', channel: 0 }, 'Buiten bereik: channel'],
    ['read_mixer', { section: 'fx', channel: 3 }, 'Buiten bereik: channel'],
    ['read_mixer', { section: 'channel', channel: 32 }, null],
    ['propose_my_mix_change', { channel: 0, kind: 'my_volume', reason, value: 10 }, null],
    ['propose_my_mix_change', { channel: 0, kind: 'my_volume', reason, value: 11 }, 'Buiten bereik: value'],
    ['propose_my_mix_change', { channel: 3, kind: 'fx_level', reason, value: 0 }, 'Buiten bereik: value'],
    ['propose_my_mix_change', { channel: 17, kind: 'pan', reason, value: -100 }, null],
    ['propose_my_mix_change', { channel: 17, kind: 'pan', reason, value: 3 }, 'Buiten bereik: value'],
    ['propose_my_mix_change', { channel: 16, kind: 'send_level', reason, value: 0 }, 'Buiten bereik: value'],
    ['propose_my_mix_change', { channel: 32, kind: 'channel_on', reason, value: 2 }, 'Buiten bereik: value'],
  ];
  for (const [name, input, problem] of cases) assert.equal(validate(name, input), problem, `${name} ${JSON.stringify(input)}`);
});

test('kinds: every unavailable tool is known, small tools run at once', () => {
  for (const name of Object.keys(UNAVAILABLE)) assert.ok(KIND[name], name);
  assert.deepEqual(SMALL, ['set_display_setting', 'sync_now', 'reconnect', 'open_panel']);
  assert.deepEqual(invalidResult('Onbekend veld: x'), { content: '{"INVALID_INPUT":"Onbekend veld: x"}', is_error: true });
});
