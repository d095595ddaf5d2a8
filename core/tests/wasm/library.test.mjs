// The browser core's library operations in both builds: the module through
// the page's glue (BrowserCore) against divadi-core-call, the native build of
// the same table. Ids and clocks differ between runs, so every library the
// comparisons start from is made once, natively, and both builds then work
// on that same snapshot. CTest passes DIVADI_CORE_WASM and DIVADI_CORE_CALL.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import init, { BrowserCore } from '../../../ui/src/wasm/divadi_browser_core.js';

const { DIVADI_CORE_WASM: wasmPath, DIVADI_CORE_CALL: nativePath } = process.env;
assert.ok(wasmPath && nativePath, 'DIVADI_CORE_WASM and DIVADI_CORE_CALL must name the module and divadi-core-call');
await init(readFileSync(wasmPath));

// The native answer: { status, text }.
function native(operation, ...parts) {
  const run = spawnSync(nativePath, [operation], { input: parts.join('\0'), maxBuffer: 64 << 20 });
  assert.ifError(run.error);
  return { status: run.status, text: run.stdout.toString('utf8') };
}

function nativeOk(operation, ...parts) {
  const answer = native(operation, ...parts);
  assert.equal(answer.status, 0, `${operation}: ${answer.text}`);
  return answer.text;
}

// The native snapshot and answer of a changing call.
function nativeChange(operation, ...parts) {
  const text = nativeOk(operation, ...parts);
  const at = text.indexOf('\0');
  return { snapshot: text.slice(0, at), answer: text.slice(at + 1) };
}

// The module's answer of `use(core)` on `snapshot`, with the snapshot the
// core holds afterwards.
function inModule(snapshot, use) {
  const core = new BrowserCore(snapshot);
  try {
    return { answer: use(core), snapshot: core.snapshot() };
  } finally {
    core.free();
  }
}

// The message the module throws, or null.
function thrown(use) {
  try {
    use();
    return null;
  } catch (error) {
    return error.message;
  }
}

const ids = {
  alpha: '11111111-1111-4111-8111-111111111111',
  beta: '22222222-2222-4222-8222-222222222222',
  set: '33333333-3333-4333-8333-333333333333',
};
const edit = (id, title) => JSON.stringify({ song: { id, title }, heads: [] });

const empty = nativeOk('library/new');
const withAlpha = nativeChange('library/request', empty, 'song/edit', edit(ids.alpha, 'Alpha')).snapshot;
const withBoth = nativeChange('library/request', withAlpha, 'song/edit', edit(ids.beta, 'Beta')).snapshot;

// A revision carries the time it was made and a song choice a new event id:
// heads and event ids made in two runs differ.
function withoutHeads(answer) {
  return JSON.stringify(JSON.parse(answer), (key, value) => (key === 'item_heads' || key === 'event_id' ? null : value));
}

test('an edit answers the native dispatcher\'s view', () => {
  const body = edit(ids.beta, 'Beta');
  const expected = nativeChange('library/request', withAlpha, 'song/edit', body);
  const got = inModule(withAlpha, (core) => core.request('song/edit', body));
  assert.equal(withoutHeads(got.answer), withoutHeads(expected.answer));
  const titles = (snapshot) => JSON.parse(inModule(snapshot, (core) => core.request('state', '{}')).answer).songs.map((song) => song.title);
  assert.deepEqual(titles(got.snapshot), ['Alpha', 'Beta']);
  assert.deepEqual(titles(expected.snapshot), ['Alpha', 'Beta']);
});

test('a request answers and stores what the native dispatcher does', () => {
  for (const [snapshot, path, body] of [
    [withBoth, 'song/select', JSON.stringify({ id: ids.beta })],
    [withBoth, 'state', '{}'],
  ]) {
    const expected = nativeChange('library/request', snapshot, path, body);
    const got = inModule(snapshot, (core) => core.request(path, body));
    assert.equal(withoutHeads(got.answer), withoutHeads(expected.answer), path);
    assert.equal(got.snapshot, expected.snapshot, path);
    // Applied without its answer, the request leaves the same snapshot.
    assert.deepEqual(inModule(snapshot, (core) => core.apply(path, body)), { answer: undefined, snapshot: expected.snapshot }, path);
  }
});

// The lean request answers what the whole one does, and an empty snapshot
// part exactly when the request left the snapshot as it was.
test('a request that changes nothing sends no snapshot back', () => {
  const device = JSON.stringify({ name: 'Tablet', platform: 'web', model: 'x' });
  const named = nativeChange('library/request', withBoth, 'device/initialize', device).snapshot;
  const view = (snapshot) => withoutHeads(inModule(snapshot, (core) => core.request('state', '{}')).answer);
  for (const [snapshot, path, body, changes] of [
    [named, 'state', '{}', false],
    [named, 'device/initialize', device, false],
    [withBoth, 'device/initialize', device, true],
    [named, 'song/select', JSON.stringify({ id: ids.alpha }), true],
  ]) {
    const whole = nativeChange('library/request', snapshot, path, body);
    const lean = nativeChange('library/request_lean', snapshot, path, body);
    assert.equal(withoutHeads(lean.answer), withoutHeads(whole.answer), path);
    assert.equal(whole.snapshot === snapshot, !changes, path);
    assert.equal(lean.snapshot === '', !changes, path);
    const got = inModule(snapshot, (core) => core.request(path, body));
    assert.equal(withoutHeads(got.answer), withoutHeads(whole.answer), path);
    assert.equal(got.snapshot === snapshot, !changes, path);
    if (changes) assert.equal(view(got.snapshot), view(whole.snapshot), path);
  }
});

test('read-only operations agree on the same snapshot', () => {
  for (const snapshot of [empty, withBoth]) {
    const digest = nativeOk('library/digest', snapshot);
    assert.match(digest, /^[0-9a-f]{64}$/);
    assert.equal(inModule(snapshot, (core) => core.digest()).answer, digest);
    assert.equal(inModule(snapshot, (core) => core.raw_store()).answer, nativeOk('library/raw_store', snapshot));
  }
  assert.notEqual(nativeOk('library/digest', empty), nativeOk('library/digest', withBoth));
});

// A store carried from one library into another gives the same digest there.
test('importing a raw store brings the other library over', () => {
  const raw = nativeOk('library/raw_store', withBoth);
  const expected = nativeChange('library/import_store', empty, raw);
  const got = inModule(empty, (core) => core.import_store(raw));
  assert.equal(got.answer, expected.answer);
  assert.equal(got.snapshot, expected.snapshot);
  assert.ok(JSON.parse(got.answer).added > 0);
  // The package as the bytes that came over the network: the same import.
  const fromBytes = inModule(empty, (core) => core.import_store(new TextEncoder().encode(raw)));
  assert.deepEqual(fromBytes, got);
  const after = inModule(got.snapshot, (core) => core.digest()).answer;
  assert.equal(after, nativeOk('library/digest', withBoth));
  // Checked on the way in, the package imports just the same.
  for (const package_ of [raw, new TextEncoder().encode(raw)]) {
    assert.deepEqual(inModule(empty, (core) => core.import_checked(package_)), { answer: undefined, snapshot: got.snapshot });
  }
  assert.equal(nativeOk('library/import_checked', empty, raw), `${expected.snapshot}\0${expected.answer}`);
  // A library with a title of more bytes than characters goes in beside the
  // package's bytes, and the import is the same as from the native build.
  const accented = nativeChange('library/request', empty, 'song/edit', edit(ids.set, 'Één ster')).snapshot;
  const joined = inModule(accented, (core) => core.import_checked(new TextEncoder().encode(raw)));
  assert.equal(joined.snapshot, nativeChange('library/import_store', accented, raw).snapshot);
});

// A change whose answer nobody reads hands over the new snapshot's digest
// with it: the core's digest is then that of the snapshot read afresh.
test('a change without an answer knows the digest of its snapshot', () => {
  const raw = nativeOk('library/raw_store', withBoth);
  const agenda = JSON.stringify({ ics: 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n', fetched_at: new Date().toISOString() });
  for (const [what, before, use, changes] of [
    ['checked import', empty, (core) => core.import_checked(raw), true],
    ['agenda', withBoth, (core) => core.apply('agenda/cache_ics', agenda), true],
    ['edit', withAlpha, (core) => core.apply('song/edit', edit(ids.beta, 'Beta')), true],
    ['state', withBoth, (core) => core.apply('state', '{}'), false],
  ]) {
    const core = new BrowserCore(before);
    use(core);
    const snapshot = core.snapshot();
    assert.equal(snapshot !== before, changes, what);
    assert.equal(core.digest(), nativeOk('library/digest', snapshot), what);
    core.free();
  }
});

test('following a position changes it once', () => {
  const position = JSON.stringify({ current: ids.alpha, set: null, index: 0 });
  const expected = nativeChange('library/follow', withBoth, position);
  const first = inModule(withBoth, (core) => core.follow(position));
  assert.equal(first.answer, true);
  assert.equal(expected.answer, 'true');
  assert.equal(first.snapshot, expected.snapshot);
  assert.equal(inModule(first.snapshot, (core) => core.follow(position)).answer, false);
  const state = JSON.parse(inModule(first.snapshot, (core) => core.request('state', '{}')).answer);
  assert.equal(state.current, ids.alpha);
});

// The glue sends an empty part for the snapshot whose library the module
// keeps; each step below starts from what the step before left.
test('a call on the snapshot the module keeps answers as on any other', () => {
  const gamma = '66666666-6666-4666-8666-666666666666';
  const edited = inModule(withBoth, (core) => core.request('song/edit', edit(gamma, 'Gamma'))).snapshot;
  assert.notEqual(edited, withBoth);
  assert.equal(inModule(edited, (core) => core.digest()).answer, nativeOk('library/digest', edited));
  assert.equal(inModule(withBoth, (core) => core.digest()).answer, nativeOk('library/digest', withBoth));
  // Following keeps the library it read, not the one it answers.
  const position = JSON.stringify({ current: ids.alpha, set: null, index: 0 });
  const followed = inModule(edited, (core) => core.follow(position)).snapshot;
  const current = (snapshot) => JSON.parse(inModule(snapshot, (core) => core.request('state', '{}')).answer).current;
  assert.equal(current(followed), ids.alpha);
  assert.equal(current(edited), null);
  // After a refused call either library may be kept.
  assert.ok(thrown(() => inModule(followed, (core) => core.request('song/edit', '{')).answer));
  assert.equal(current(followed), ids.alpha);
  assert.equal(inModule(followed, (core) => core.raw_store()).answer, nativeOk('library/raw_store', followed));
  // Natively nothing is kept: the empty part is refused.
  assert.deepEqual(native('library/digest', ''), { status: 1, text: 'Opgeslagen bibliotheek ongeldig' });
});

// [operation on the module, operation and parts natively]: both refuse
// with the same message.
const refusals = [
  ['unknown path', (core) => core.request('song/nope', '{}'), ['library/request', withBoth, 'song/nope', '{}']],
  ['body no JSON', (core) => core.request('song/edit', '{'), ['library/request', withBoth, 'song/edit', '{']],
  ['song of the leader missing', (core) => core.follow(JSON.stringify({ current: ids.set })), ['library/follow', withBoth, JSON.stringify({ current: ids.set })]],
  ['position with an unknown member', (core) => core.follow('{"song":1}'), ['library/follow', withBoth, '{"song":1}']],
  ['package no store', (core) => core.import_store('{"x":1}'), ['library/import_store', withBoth, '{"x":1}']],
  ['checked package no store', (core) => core.import_checked('{"x":1}'), ['library/import_checked', withBoth, '{"x":1}']],
];

test('refusals carry the native message unchanged', () => {
  for (const [what, use, [operation, ...parts]] of refusals) {
    const expected = native(operation, ...parts);
    assert.equal(expected.status, 1, what);
    const core = new BrowserCore(withBoth);
    assert.equal(thrown(() => use(core)), expected.text, what);
    // A refused change leaves the core's snapshot as it was.
    assert.equal(core.snapshot(), withBoth, what);
    core.free();
  }
  assert.equal(thrown(() => new BrowserCore(withBoth).request('song/nope', '{}')), 'Onbekende zezododaactie');
});

test('a damaged snapshot is refused, a freed core is unusable', () => {
  for (const snapshot of ['{}', 'x\n{}', withBoth.replace('"session"', '"sessie"')]) {
    const expected = native('library/digest', snapshot);
    assert.equal(expected.status, 1);
    assert.equal(thrown(() => new BrowserCore(snapshot).digest()), expected.text);
  }
  const core = new BrowserCore(withBoth);
  core.free();
  assert.equal(thrown(() => core.digest()), 'Browserkern is al vrijgegeven.');
});

test('a new library differs from the next new one', () => {
  const a = new BrowserCore('').snapshot();
  const b = new BrowserCore('').snapshot();
  assert.notEqual(a, b);
  assert.equal(inModule(a, (core) => core.digest()).answer, nativeOk('library/digest', empty));
});

const leader = '44444444-4444-4444-8444-444444444444';
const choice = '55555555-5555-4555-8555-555555555555';
// [claim, its canonical text, or null when both refuse it].
const claims = [
  [{ version: 1, leader, milliseconds: 5, counter: 0, choice }, `{"choice":"${choice}","counter":0,"leader":"${leader}","milliseconds":5,"version":1}`],
  [[1, leader, 9007199254740991, 4294967295, choice], `{"choice":"${choice}","counter":4294967295,"leader":"${leader}","milliseconds":9007199254740991,"version":1}`],
  [{ version: 1, leader, milliseconds: 0, counter: 0, choice }, null],
  [{ version: 1, leader, milliseconds: 9007199254740992, counter: 0, choice }, null],
  [{ version: 2, leader, milliseconds: 5, counter: 0, choice }, null],
  [{ version: 1, leader: 'bram', milliseconds: 5, counter: 0, choice }, null],
  [{ version: 1, leader, milliseconds: 5, counter: 0, choice, extra: 1 }, null],
  [{ version: 1, leader, milliseconds: 5, counter: -1, choice }, null],
];

test('leader claims are checked and made canonical alike', () => {
  for (const [claim, canonical] of claims) {
    const text = JSON.stringify(claim);
    const expected = native('leadership/check', text);
    if (canonical === null) {
      assert.equal(expected.status, 1, text);
      assert.equal(thrown(() => BrowserCore.check_leadership(text)), expected.text, text);
    } else {
      assert.equal(expected.text, canonical, text);
      assert.equal(BrowserCore.check_leadership(text), canonical, text);
    }
  }
  const twice = `{"version":1,"version":1,"leader":"${leader}","milliseconds":5,"counter":0,"choice":"${choice}"}`;
  assert.equal(native('leadership/check', twice).status, 1);
});

test('sync packages are checked without a library', () => {
  const raw = nativeOk('library/raw_store', withBoth);
  assert.equal(BrowserCore.check_store(raw), nativeOk('store/check', raw));
  assert.equal(BrowserCore.check_store(new TextEncoder().encode(raw)), nativeOk('store/check', raw));
  for (const bad of ['', '[]', raw.replace('divadi-sync-1', 'divadi-sync-9')]) {
    const expected = native('store/check', bad);
    assert.equal(expected.status, 1, bad.slice(0, 40));
    assert.equal(thrown(() => BrowserCore.check_store(bad)), expected.text);
    assert.equal(thrown(() => BrowserCore.check_store(new TextEncoder().encode(bad))), expected.text);
    // Nor is one imported: the checked import refuses it with the check's message.
    const core = new BrowserCore(withBoth);
    assert.equal(thrown(() => core.import_checked(bad)), expected.text);
    assert.equal(core.snapshot(), withBoth);
    core.free();
  }
});

// A BandHelper export of all eight tables with rows of another project, an
// inactive row, a blocked preset, an OSC target the export lacks and a smart
// list that finds more than 300 songs.
const bandSongs = () => Array.from({ length: 301 }, (_, i) => ({
  id: `6f9619ff-8b86-4011-b42d-${String(i + 1).padStart(12, '0')}`,
  title: `Nummer ${i + 1}`,
  source_id: `s${i + 1}`,
  source_fields: { midi_presets: ['P1,P3', '', 'P2'][i] ?? '' },
}));
const bandRequest = (heads = {}) => ({
  export: {
    midi_device: { D1: { name: 'Synth', channel: '2', port: 'Studio' }, D2: { name: 'Ander', channel: '1', projects: 'Ander' } },
    osc_device: { M: { name: 'Mixer' } },
    midi_preset: {
      P1: { name: 'Intro', midiPrograms: 'D1|0|1|5', oscMessages: 'M|/ch/1|1(i),X|/y' },
      P2: { name: 'Sample', midiFile: 'a.mid' },
      P3: { name: 'Oud', active: '0' },
    },
    set_list_set_name: { 1: { name: 'Tweede set', breakDuration: '900' } },
    set_list_pause_name: {},
    set_list: { L1: { name: 'Zaterdag', songs: 's1,/,s2,-1,s3', songDuration: '240' }, L2: { name: 'Oud', songs: 's1', active: '0' } },
    smart_list: { S1: { name: 'Alles', sortField: '2' } },
    layout: { Y: { name: 'Tekst' } },
  },
  songs: bandSongs(),
  context: {
    project: 'Band',
    user: 'Bas',
    port_destinations: { Studio: { id: '0f000000-0000-4000-8000-000000000001', name: 'Net', transport: 'rtp_midi' } },
  },
  heads,
});

// The preview answers the same outcome byte for byte and changes nothing;
// the import leaves the same library view; importing again needs the heads
// each build read from its own library.
test('a BandHelper export previews and imports alike', () => {
  const body = JSON.stringify(bandRequest());
  const preview = nativeChange('library/request', empty, 'library/preview_bandhelper', body);
  const previewed = inModule(empty, (core) => core.request('library/preview_bandhelper', body));
  assert.equal(previewed.answer, preview.answer);
  assert.equal(preview.snapshot, empty);
  assert.equal(previewed.snapshot, empty);
  assert.ok(JSON.parse(preview.answer).warnings.includes('Slimme lijst S1: Meer dan 300 nummers gevonden. Verfijn de filters of gebruik Alle nummers.'));

  const imported = nativeChange('library/request', empty, 'library/import_bandhelper', body);
  const got = inModule(empty, (core) => core.request('library/import_bandhelper', body));
  assert.equal(withoutHeads(got.answer), withoutHeads(imported.answer));
  const view = (snapshot) => inModule(snapshot, (core) => core.request('state', '{}')).answer;
  assert.equal(withoutHeads(view(got.snapshot)), withoutHeads(view(imported.snapshot)));
  assert.equal(JSON.parse(got.answer).sets.length, 2);

  for (const snapshot of [got.snapshot, imported.snapshot]) {
    const stale = native('library/request', snapshot, 'library/import_bandhelper', body);
    assert.equal(stale.text, 'Dit item is gewijzigd. Lees de versies opnieuw.');
    assert.equal(thrown(() => new BrowserCore(snapshot).request('library/import_bandhelper', body)), stale.text);
    const again = JSON.stringify(bandRequest(JSON.parse(view(snapshot)).item_heads));
    assert.equal(
      withoutHeads(inModule(snapshot, (core) => core.request('library/import_bandhelper', again)).answer),
      withoutHeads(nativeChange('library/request', snapshot, 'library/import_bandhelper', again).answer),
    );
  }
});

test('a refused BandHelper export leaves both libraries as they were', () => {
  const twice = bandRequest();
  twice.songs[0].source_fields.midi_presets = 'P1,P1';
  const hollow = { export: {}, songs: [], context: { project: 'Band', user: 'Bas' }, heads: {} };
  const unmapped = bandRequest();
  unmapped.export.set_list.L1.songs = 's9999';
  for (const [request, message] of [
    [twice, 'Nummergegevens ongeldig'],
    [hollow, 'Import is leeg'],
    [unmapped, 'Zezododa verwijst naar een nummer zonder bevestigde bron-ID-mapping'],
    [{ export: bandRequest().export }, 'BandHelper-import ongeldig'],
  ]) {
    for (const path of ['library/preview_bandhelper', 'library/import_bandhelper']) {
      const body = JSON.stringify(request);
      const expected = native('library/request', withBoth, path, body);
      assert.deepEqual([expected.status, expected.text], [1, message], path);
      const core = new BrowserCore(withBoth);
      assert.equal(thrown(() => core.request(path, body)), message, path);
      assert.equal(core.snapshot(), withBoth, path);
      core.free();
    }
  }
});
