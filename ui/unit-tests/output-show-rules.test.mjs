// Who may send, and which cue controls are open.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { connectionMode, cueControls, isBlocked, songPresets } from '../src/output/show-rules.js';

test('output is blocked while following in a running band network, browsing privately, or refused', () => {
  const cases = [
    [{}, {}, false],
    [{ network: { enabled: true, follow: true } }, {}, true],
    [{ network: { enabled: true, auto_follow: true } }, {}, true],
    [{ network: { enabled: false, follow: true } }, {}, false],
    [{ network: { private_browse: true } }, {}, true],
    [{}, { eligible: false }, true],
    [{}, { eligible: undefined }, false],
  ];
  for (const [view, status, blocked] of cases) assert.equal(isBlocked(view, status), blocked, JSON.stringify([view, status]));
});

test('the current song presets keep its order and skip missing ones', () => {
  const view = { current: 's', songs: [{ id: 's', presets: ['b', 'gone', 'a'] }], presets: [{ id: 'a' }, { id: 'b' }] };
  assert.deepEqual(songPresets(view).map((preset) => preset.id), ['b', 'a']);
  assert.deepEqual(songPresets({ ...view, current: 'other' }), []);
});

const open = { busy: false, blocked: false, hasSong: true, pinnedChosen: true };

test('cue buttons: open to reach the settings while output is off, closed while busy or blocked', () => {
  const cases = [
    [{ armed: false }, open, false],
    [{ armed: false }, { ...open, hasSong: false }, false],
    [{ armed: false }, { ...open, busy: true }, true],
    [{ armed: false }, { ...open, blocked: true }, true],
    [{ armed: true }, open, false],
    [{ armed: true }, { ...open, hasSong: false }, true],
    [{ armed: true, active: true }, open, true],
  ];
  for (const [status, context, disabled] of cases) assert.equal(cueControls(status, {}, context).cueDisabled, disabled, JSON.stringify([status, context]));
});

test('sending from the section needs output on; switching on needs a route and no error', () => {
  const armed = cueControls({ armed: true, routes: [{}] }, {}, open);
  assert.deepEqual([armed.prepareDisabled, armed.pinnedDisabled, armed.armDisabled, armed.stopDisabled], [false, false, true, false]);
  assert.equal(cueControls({ armed: true }, {}, { ...open, pinnedChosen: false }).pinnedDisabled, true);
  const off = (status, context = open) => cueControls(status, {}, context);
  assert.equal(off({ routes: [{}] }).armDisabled, false);
  assert.equal(off({ routes: [] }).armDisabled, true);
  assert.equal(off({ routes: [{}], error: 'poort' }).armDisabled, true);
  assert.equal(off({ routes: [{}] }, { ...open, blocked: true }).armDisabled, true);
  assert.equal(off({ routes: [{}] }).prepareDisabled, true);
  assert.deepEqual([off({}).stopDisabled, off({ active: true }).stopDisabled, off({ discovering: true }).stopDisabled], [true, false, false]);
});

test('labels follow output and automatic cues', () => {
  const label = (armed, automatic) => cueControls({ armed }, { selection_action: automatic }, open);
  assert.deepEqual([label(true, true).label, label(true, false).label, label(false, true).label], ['MIDI OPNIEUW', 'MIDI VERSTUREN', 'MIDI INSTELLEN']);
  assert.deepEqual([label(false, true).mode, label(true, false).mode], ['AUTOMATISCH', 'HANDMATIG']);
});

test('the Android host keeps its connections while anything may use the network', () => {
  const cases = [
    [{}, {}, 'off'],
    [{}, { armed: true }, 'sync'],
    [{}, { native_connection: { enabled: true } }, 'sync'],
    [{ network: { enabled: true } }, {}, 'sync'],
    [{ cloud: { enabled: true } }, {}, 'sync'],
    [{ network: { enabled: false }, cloud: { enabled: false } }, { native_connection: {} }, 'off'],
  ];
  for (const [view, status, mode] of cases) assert.equal(connectionMode(view, status), mode, JSON.stringify([view, status]));
});
