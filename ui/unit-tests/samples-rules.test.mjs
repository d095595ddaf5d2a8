// Samples: a song's sample, the editor's choice written back, whether
// SAMPLE may start, and the lines the screen shows.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { cacheLine, canStart, fieldsWithChoice, routeOf, sampleOf, showContext, statusLine } from '../src/samples/rules.js';

const catalogue = [
  { file: 'ZVS_AAAAAA.wav', folder: 'DIVADI-Samples', label: 'A', songs: [{ source_id: 'src-a' }] },
  { file: 'ZVS_BBBBBB.wav', folder: 'Other', label: 'B', songs: [{ source_id: 'src-b' }] },
];
const choice = (value) => ({ source_id: 'src-a', source_fields: { 'divadi.sample.v1': value } });

test("a song's own choice wins over its linked sample; an unreadable or empty one means none", () => {
  const cases = [
    [{ source_id: 'src-a' }, 'ZVS_AAAAAA.wav'],
    [{ source_id: 'src-x' }, null],
    [{}, null],
    [choice('{"file":"ZVS_BBBBBB.wav"}'), 'ZVS_BBBBBB.wav'],
    [choice('{"file":""}'), null],
    [choice('{"file":'), null],
    [choice('null'), null],
    [choice('{"file":3}'), null],
  ];
  for (const [song, file] of cases) assert.equal((sampleOf(song, catalogue) || { file: null }).file, file, JSON.stringify(song));
  assert.equal(sampleOf(null, catalogue), null);
  assert.deepEqual(sampleOf(choice('{"file":"Own.wav","folder":""}'), catalogue), { file: 'Own.wav', folder: 'DIVADI-Samples', label: 'Own.wav', songs: [] });
  assert.equal(sampleOf(choice('{"file":"Own.wav","folder":"Mine"}'), catalogue).folder, 'Mine');
});

test("the editor's choice: auto removes the entry, a file writes it with its folder, anything else writes none", () => {
  const fields = { keep: 'x', 'divadi.sample.v1': 'old' };
  assert.deepEqual(fieldsWithChoice(fields, 'auto', catalogue), { keep: 'x' });
  assert.deepEqual(fieldsWithChoice(fields, 'ZVS_BBBBBB.wav', catalogue), { keep: 'x', 'divadi.sample.v1': '{"file":"ZVS_BBBBBB.wav","folder":"Other"}' });
  assert.deepEqual(fieldsWithChoice({}, '', catalogue), { 'divadi.sample.v1': '{"file":""}' });
  assert.equal(fields['divadi.sample.v1'], 'old');
});

test('the route: the status decides, else the trigger settings with an external sampler by default', () => {
  const cases = [
    [{ settings: { route: 'usb' } }, { external_sampler: true }, 'usb'],
    [null, {}, 'midi'],
    [null, { external_sampler: false }, 'usb'],
    [null, { external_sampler: false, sample_device_audio: true }, 'device'],
    [{ settings: {} }, { external_sampler: false, sample_device_audio: true }, 'device'],
  ];
  for (const [status, settings, route] of cases) assert.equal(routeOf(status, settings), route, JSON.stringify([status, settings]));
});

test('the show context changes with the song, the sample route and the band network, not with other fields', () => {
  const view = { current: 's', trigger_settings: { external_sampler: true, wrap: true }, network: { enabled: true, follow: false } };
  assert.equal(showContext({ ...view, trigger_settings: { external_sampler: true } }), showContext(view));
  assert.notEqual(showContext({ ...view, current: 't' }), showContext(view));
  assert.notEqual(showContext({ ...view, network: { enabled: true, follow: true } }), showContext(view));
});

const sample = { file: 'ZVS_AAAAAA.wav' };
const ready = { settings: { song: 's' }, recorder: { available: true, can_play: true }, device_audio: { supported: true, files: [{ file: 'ZVS_AAAAAA.wav', saved: true }] } };
const show = (more) => ({ view: { current: 's' }, route: 'usb', inHost: true, ...more });

test('SAMPLE may start only for the current song, when allowed and the route is ready', () => {
  const cases = [
    [ready, show(), true],
    [{ ...ready, settings: { song: 'other' } }, show(), false],
    [{ ...ready, settings: { song: 's', can_start: false } }, show(), false],
    [ready, show({ view: { current: 's', network: { private_browse: true } } }), false],
    [ready, show({ view: { current: 's', network: { enabled: true, auto_follow: true } } }), false],
    [{ ...ready, recorder: { available: true, busy: true, can_play: true } }, show(), false],
    [{ ...ready, recorder: { available: false } }, show(), true],
    [ready, show({ route: 'device' }), true],
    [ready, show({ route: 'device', inHost: false }), false],
    [{ ...ready, device_audio: { supported: true, files: [{ file: 'ZVS_AAAAAA.wav', saved: false }] } }, show({ route: 'device' }), false],
  ];
  for (const [status, context, can] of cases) assert.equal(canStart(status, sample, context), can, JSON.stringify([status, context.route, context.view]));
});

test('the status line takes the first that applies', () => {
  const line = (status, more) => statusLine(status, sample, { route: 'usb', inHost: true, inBrowser: false, acting: false, lastError: '', ...more });
  const cases = [
    [{ settings: { permission_error: 'rechten' } }, { lastError: 'kapot' }, 'kapot'],
    [{ settings: { permission_error: 'rechten' }, recorder: { error: 'r' } }, {}, 'rechten'],
    [{ recorder: { available: false } }, { acting: true }, 'Recorder op de achtergrond starten en de X32 controleren…'],
    [{ recorder: { available: false } }, {}, 'Recorder wordt bij SAMPLE automatisch op de achtergrond gestart.'],
    [{ recorder: { available: false } }, { inBrowser: true }, 'Recorder wordt bij SAMPLE op het brugtoestel op de achtergrond gestart.'],
    [{ recorder: { available: true, error: 'r' }, device_audio: { player: { error: 'p' } } }, { route: 'midi' }, 'p'],
    [{ recorder: { available: true } }, { route: 'midi' }, 'Externe sampler gekozen.'],
    [{ recorder: { available: true } }, {}, 'Recorder zoekt de X32.'],
    [{ recorder: { available: true, connected: true } }, {}, 'Geen USB-stick in de X32.'],
    [{ recorder: { available: true, connected: true, mounted: true, playing: true, busy: true } }, {}, 'USB-sample speelt.'],
    [{ recorder: { available: true, connected: true, mounted: true, busy: true } }, {}, 'USB-opdracht wordt gecontroleerd…'],
    [{ recorder: { available: true, connected: true, mounted: true, can_play: true } }, {}, 'USB-samples gereed.'],
    [{ recorder: { available: true, connected: true, mounted: true } }, {}, 'De USB-speler is in gebruik. Je kunt nu geen sample starten.'],
    [{}, { route: 'device', inHost: false }, 'Open Zezododa rechtstreeks als Android-app voor toestelaudio.'],
    [{ device_audio: { player: { playing: true } } }, { route: 'device' }, 'Sample speelt via Android-audio → X32 Aux 3/4.'],
    [ready, { route: 'device' }, 'Sample staat op dit toestel. Druk op SAMPLE om te starten.'],
    [{}, { route: 'device' }, 'Haal de samples eerst op. Daarna kun je ze offline afspelen.'],
  ];
  for (const [status, more, text] of cases) assert.equal(line(status, more), text, JSON.stringify([status, more]));
  assert.equal(statusLine({}, null, { route: 'device', inHost: true }), 'Dit nummer heeft geen gekoppeld audiosample.');
});

test('the cache line counts saved files, or the download while it runs', () => {
  assert.equal(cacheLine(null), 'Open dit onderdeel om de lokale samples te controleren.');
  assert.equal(cacheLine({ device_audio: { files: [{ saved: true }, { saved: false }] } }), ' · 1 / 2 samples offline bewaard');
  assert.equal(cacheLine({ device_audio: { download: { busy: true, done: 3, total: 10, error: 'traag' } } }), 'traag · Ophalen: 3 / 10');
  assert.equal(cacheLine({}), ' · 0 / 0 samples offline bewaard');
});
