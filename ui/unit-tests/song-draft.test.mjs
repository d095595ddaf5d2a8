// The song editor's checks before a save and its delete question.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { deleteQuestion, draftProblem, readNumbers } from '../src/library/song-draft.js';

const typed = (values) => ({ songBpm: '', songDuration: '', songScrollPreRoll: '', songScrollDuration: '', ...values });

test('number fields take whole numbers in their range', () => {
  const cases = [
    [{ songBpm: '120' }, { bpm: 120 }],
    [{ songBpm: ' 1 ' }, { bpm: 1 }],
    [{ songBpm: '400' }, { bpm: 400 }],
    [{ songBpm: '0' }, 'Tempo (BPM)'],
    [{ songBpm: '401' }, 'Tempo (BPM)'],
    [{ songBpm: '120.5' }, 'Tempo (BPM)'],
    [{ songBpm: '1e2' }, 'Tempo (BPM)'],
    [{ songBpm: '-5' }, 'Tempo (BPM)'],
    [{ songBpm: '１２０' }, 'Tempo (BPM)'],
    [{ songDuration: '0' }, { duration_seconds: 0 }],
    [{ songDuration: '10801' }, 'Duur (seconden)'],
    [{ songScrollPreRoll: '600' }, { auto_scroll_pre_roll_seconds: 600 }],
    [{ songScrollPreRoll: '601' }, 'Wachttijd voor meescrollen (seconden)'],
    [{ songScrollDuration: '0' }, 'Scrollduur (seconden)'],
    // The first wrong field is named.
    [{ songBpm: 'x', songDuration: 'y' }, 'Tempo (BPM)'],
  ];
  for (const [values, expected] of cases) {
    const read = readNumbers(typed(values));
    if (typeof expected === 'string') assert.deepEqual(read, { wrong: expected }, JSON.stringify(values));
    else assert.deepEqual(read.values, { ...readNumbers(typed({})).values, ...expected }, JSON.stringify(values));
  }
});

test('empty number fields give null, except the pre-roll which gives 0', () => {
  assert.deepEqual(readNumbers(typed({ songBpm: '  ' })).values, {
    bpm: null,
    duration_seconds: null,
    auto_scroll_pre_roll_seconds: 0,
    auto_scroll_duration_seconds: null,
  });
});

test('a draft is checked: the custom tuning first, then the numbers', () => {
  const cases = [
    ['custom', ' \n ', typed({}), 'Vul je eigen stemming in.'],
    ['custom', 'x'.repeat(49), typed({ songBpm: '0' }), 'Gebruik maximaal 48 tekens voor de stemming.'],
    ['custom', ' Open   G ' + 'x'.repeat(41), typed({}), ''],
    ['custom', '🎸'.repeat(48), typed({}), ''],
    ['half', '', typed({ songBpm: '0' }), 'Controleer Tempo (BPM)'],
    ['', 'x'.repeat(60), typed({}), ''],
  ];
  for (const [tuning, label, numbers, problem] of cases) assert.equal(draftProblem(tuning, label, numbers), problem, JSON.stringify([tuning, label]));
});

test('the delete question names each set the song leaves', () => {
  assert.equal(
    deleteQuestion({ id: 's', title: 'Vol', sets: {} }),
    'Nummer “Vol” uit de bibliotheek verwijderen? Andere nummers, pauzes en MIDI-presets blijven bewaard.',
  );
  assert.equal(
    deleteQuestion({ id: 's', title: 'Vol', sets: { a: { name: 'Zomer', occurrences: 2 }, b: { name: 'Kerst', occurrences: 1 } } }),
    'Nummer “Vol” uit de bibliotheek verwijderen? Het verdwijnt ook uit “Zomer” (2×), “Kerst” (1×). Andere nummers, pauzes en MIDI-presets blijven bewaard.',
  );
  assert.match(deleteQuestion({ id: 's', title: 'Vol', sets: null }), /^Nummer “Vol” uit de bibliotheek verwijderen\? Andere/);
});
