// The metronome's tempo, beat times, flash length and button texts.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { beatsDue, buttonText, delayToBeat, flashMs, periodOf, tempoOf } from '../src/reader/metronome-timing.js';

test('a song gives a tempo from 20 to 400 beats per minute', () => {
  const cases = [[{ bpm: 19 }, null], [{ bpm: 20 }, 20], [{ bpm: 120.5 }, 120.5], [{ bpm: 400 }, 400], [{ bpm: 401 }, null], [{ bpm: '120' }, null], [{ bpm: NaN }, null], [{}, null], [null, null]];
  for (const [song, tempo] of cases) assert.equal(tempoOf(song), tempo, JSON.stringify(song));
});

test('each tick schedules the beats within the look-ahead, once each', () => {
  const period = periodOf(240);
  assert.equal(period, 0.25);
  const first = beatsDue(1.035, 1, period);
  assert.deepEqual(first, { beats: [1.035], next: 1.285 });
  // A tick 25 ms later has nothing new; one after a long stall catches up.
  assert.deepEqual(beatsDue(first.next, 1.025, period), { beats: [], next: 1.285 });
  assert.deepEqual(beatsDue(first.next, 1.7, period).beats, [1.285, 1.535, 1.785]);
  // At 400 beats a minute every tick may carry one.
  assert.equal(beatsDue(0, 0, periodOf(400)).beats.length, 1);
});

test('visual beats are timed from the start, so a late timer shifts none', () => {
  const period = 0.5;
  assert.equal(delayToBeat(1000, 1, period, 1000), 500);
  assert.equal(delayToBeat(1000, 2, period, 1530), 470);
  assert.equal(delayToBeat(1000, 2, period, 2100), 0);
});

test('a flash lasts 100 ms, or less at fast tempi', () => {
  assert.equal(flashMs(periodOf(120)), 100);
  assert.equal(flashMs(periodOf(180)), 100);
  assert.equal(Math.round(flashMs(periodOf(400))), 45);
});

test('the button says the tempo and what a press does', () => {
  assert.deepEqual(buttonText(null, false), { text: 'BPM —', label: 'Start metronoom (tempo ontbreekt)', tooltip: 'Tik: starten/stoppen · Lang indrukken: audio of visueel' });
  assert.deepEqual([buttonText(120, false).text, buttonText(120, false).label], ['120 BPM', 'Start metronoom op 120 BPM']);
  assert.deepEqual([buttonText(120, true).text, buttonText(120, true).label], ['■ 120 BPM', 'Stop metronoom op 120 BPM']);
});
