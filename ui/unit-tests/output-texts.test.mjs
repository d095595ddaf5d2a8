// The output screen's status lines: which part wins, what is left out, and
// how outside names pass through.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { automaticLine, confirmation, footer, jobLine, roleLine, routeLine, sessionName, stateLine, titleLine } from '../src/output/texts.js';

test('a job line names automatic jobs, the phase and the error; an unknown phase stays as it is', () => {
  const cases = [
    [{ title: 'Intro', phase: 'sent', sent: 3, total: 3 }, 'Intro · Aan bestemming verstuurd · 3/3'],
    [{ automatic: true, title: 'Intro', phase: 'queued', sent: 0, total: 2 }, 'Automatisch · Intro · Wacht op uitvoering · 0/2'],
    [{ title: 'Intro', phase: 'uncertain', sent: 1, total: 2, error: 'time-out' }, 'Intro · Uitkomst onzeker · niet herhaald · 1/2 · time-out'],
    [{ phase: 'paused', sent: 0, total: 1 }, ' · paused · 0/1'],
  ];
  for (const [job, line] of cases) assert.equal(jobLine(job), line, JSON.stringify(job));
});

test('the state line strings the parts that apply in a fixed order', () => {
  const cases = [
    [{}, {}, [], 'Uitvoer UIT.'],
    [{ armed: true, active: true }, {}, [], 'Uitvoer AAN op dit apparaat. Cue bezig…'],
    [{ native_connection: { enabled: true, phase: 'connected' } }, {}, [], 'Uitvoer UIT. GP-50-verbinding staat klaar.'],
    [{ native_connection: { enabled: true, phase: 'unreachable', error: 'weg' } }, {}, [], 'Uitvoer UIT. GP-50 niet bereikbaar; verbinding wordt opnieuw geprobeerd. weg'],
    [{ native_connection: { enabled: false, phase: 'ready', error: 'oud' } }, {}, [], 'Uitvoer UIT.'],
    [{ native_connection: { enabled: true, phase: 'starting' } }, {}, [], 'Uitvoer UIT. GP-50-verbinding wordt voorbereid.'],
    [{}, { devices_only: true }, [], 'Uitvoer UIT. Alleen: geen apparaten gekozen.'],
    [{}, { devices_only: true }, ['GP-50', 'Pads'], 'Uitvoer UIT. Alleen: GP-50, Pads.'],
    [{ armed: true }, { selection_action: true }, [], 'Uitvoer AAN op dit apparaat. Bij eigen nummerkeuze: AAN.'],
    [{ error: 'poort bezet', permission_error: 'geen rechten' }, { selection_action: true }, [], 'Uitvoer UIT. Bij eigen nummerkeuze: gepauzeerd. poort bezet geen rechten'],
  ];
  for (const [status, settings, names, line] of cases) assert.equal(stateLine(status, settings, names), line, JSON.stringify([status, settings]));
});

test('footer, automatic line and title line follow output and settings', () => {
  assert.equal(footer({ armed: true }, { selection_action: true }), 'LOKALE BIBLIOTHEEK · AUTOMATISCHE CUES AAN');
  assert.equal(footer({ armed: true }, {}), 'LOKALE BIBLIOTHEEK · MIDI-UITVOER AAN');
  assert.equal(footer({}, { selection_action: true }), 'LOKALE BIBLIOTHEEK · MIDI-UITVOER UIT');

  assert.equal(automaticLine({ armed: true, permission_error: 'nee' }, { selection_action: true }), 'nee');
  assert.equal(automaticLine({ armed: true }, {}), 'Uit: nummerkeuze verstuurt geen cues.');
  assert.equal(automaticLine({ armed: false }, { selection_action: true }), 'Ingesteld, maar gepauzeerd: uitvoer staat UIT.');
  assert.equal(automaticLine({ armed: true }, { selection_action: true }), 'Aan: nieuwe eigen nummerkeuze verstuurt cues.');

  assert.equal(titleLine(undefined), 'Titeldeling uit.');
  assert.equal(titleLine({ state: 'off', connected: true }), 'Titeldeling uit.');
  assert.equal(titleLine({ state: 'on', connected: true, error: 'x' }), 'Mixlane verbonden: songtitel wordt gedeeld.');
  assert.equal(titleLine({ state: 'on', error: 'x' }), 'x');
  assert.equal(titleLine({ state: 'on' }), 'Open Mixlane op dit apparaat. De songtitel wordt vanzelf gekoppeld.');
});

test('the MIDI role line: a conflict outranks everything, a missing band outranks an unknown owner', () => {
  const cases = [
    [{ cue_owner: { conflict: true }, band_configured: false, owns_cue_token: true }, /^Tegenstrijdige overdracht/],
    [{ cue_owner: null, band_configured: false }, /^Zelfstandig apparaat/],
    [{ cue_owner: null, band_configured: true }, /^MIDI-rol nog niet bekend/],
    [{ cue_owner: {}, band_configured: true, owns_cue_token: true }, /^Dit apparaat heeft de MIDI-rol\.$/],
    [{ cue_owner: {}, band_configured: true, cue_owner_name: 'Drums' }, /^MIDI-apparaat: Drums$/],
    [{ cue_owner: {}, band_configured: true }, /^MIDI-apparaat: $/],
  ];
  for (const [status, line] of cases) assert.match(roleLine(status), line, JSON.stringify(status));
});

test('the confirmation names the chosen preset only when there is one, and every route', () => {
  assert.equal(confirmation({ title: 'Intro', total: 4, routes: ['Mixer', 'Pads'] }), 'Intro: 4 berichten naar Mixer, Pads. Nu versturen?');
  assert.equal(confirmation({ title: 'Intro', total: 1, routes: ['Mixer'], selected: { preset_name: 'Koor' } }), 'Intro · Koor: 1 berichten naar Mixer. Nu versturen?');
});

test('session names lose only the trailing service suffix', () => {
  const cases = [
    ['Studio._apple-midi._udp.local.', 'Studio'],
    ['Studio._apple-midi._udp.local', 'Studio._apple-midi._udp.local'],
    ['A._apple-midi._udp.local.B', 'A._apple-midi._udp.local.B'],
    [null, ''],
  ];
  for (const [service, name] of cases) assert.equal(sessionName(service), name);
});

test('a route line shows the session, else host and port; Android routes say where they run', () => {
  assert.equal(routeLine({ name: 'Mixer', transport: 'osc', host: '10.0.0.2', port: 9000 }), 'Mixer · 10.0.0.2:9000');
  assert.equal(routeLine({ name: 'Keys', transport: 'rtp_midi', service: 'Keys._apple-midi._udp.local.', host: '10.0.0.3', port: 5004 }), 'Keys · Keys');
  assert.equal(routeLine({ name: 'GP', transport: 'android_midi', port: 0 }), 'GP · Bluetooth / USB op dit toestel');
});
