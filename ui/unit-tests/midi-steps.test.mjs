// The rules of a typed preset step: ranges in both numberings, raw bytes
// with comments, which message a program step becomes, and the step text.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { delay, describe, message, number, rawBytes } from '../src/midi/steps.js';

const fromZero = { id: 'd0', name: 'Rack', numbering: '0..127' };
const fromOne = { id: 'd1', name: 'Synth', numbering: '1..128' };
const legacyOne = { id: 'd2', name: 'Oud', numbering: 'legacy:2' };

// [text, device, stored value or the refusal]
const numbers = [
  ['0', fromZero, 0],
  ['127', fromZero, 127],
  ['128', fromZero, 'Controleer Programma'],
  ['1', fromOne, 0],
  ['128', fromOne, 127],
  ['0', fromOne, 'Controleer Programma'],
  ['129', fromOne, 'Controleer Programma'],
  ['1', legacyOne, 0],
  [' 5 ', null, 5],
  ['-1', fromZero, 'Controleer Programma'],
  ['1.5', fromZero, 'Controleer Programma'],
  ['1e2', fromZero, 'Controleer Programma'],
  ['', fromZero, 'Controleer Programma'],
];

test('numbers are checked and stored in the device numbering', () => {
  for (const [text, device, expected] of numbers) {
    const run = () => number(text, 'Programma', device);
    if (typeof expected === 'string') assert.throws(run, { message: expected }, `${text} ${device && device.numbering}`);
    else assert.equal(run(), expected, `${text} ${device && device.numbering}`);
  }
  assert.equal(number('  ', 'Bank MSB', fromOne, true), null);
  assert.equal(number(undefined, 'Bank MSB', fromOne, true), null);
});

test('raw bytes: comments go, pairs of hex digits separated by white space stay', () => {
  const cases = [
    ['F0 7D 01 F7 // SysEx', [0xf0, 0x7d, 0x01, 0xf7]],
    ['f0 /* block\nover lines */ 7d', [0xf0, 0x7d]],
    ['F0\n7D // note\n01', [0xf0, 0x7d, 0x01]],
    ['F07D01F7', null],
    ['F 07', null],
    ['// only a comment', null],
    ['F0 GG', null],
  ];
  for (const [text, bytes] of cases) {
    if (bytes) assert.deepEqual(rawBytes(text), bytes, text);
    else assert.throws(() => rawBytes(text), { message: 'Gebruik bytes zoals F0 7D 01 F7' }, text);
  }
});

test('a program step without program is a bank step; without both it is refused', () => {
  const typed = { kind: 'program', channel: '3', program: '', bank_msb: '3', bank_lsb: '' };
  assert.deepEqual(message(typed, fromZero), { kind: 'bank', channel: 3, bank_msb: 3, bank_lsb: null });
  assert.deepEqual(message({ ...typed, program: '1' }, fromOne), { kind: 'program', channel: 3, bank_msb: 2, bank_lsb: null, program: 0 });
  assert.throws(() => message({ ...typed, bank_msb: '' }, fromZero), { message: 'Vul een programma of bank in' });
  // The channel counts from one whatever the device's numbering.
  for (const channel of ['0', '17', '', 'x']) assert.throws(() => message({ ...typed, channel }, fromZero), { message: 'Controleer Kanaal' }, channel);
  assert.equal(message({ ...typed, channel: '16' }, fromZero).channel, 16);
});

test('a control step checks both numbers; a raw step needs no channel', () => {
  assert.deepEqual(message({ kind: 'control', channel: '1', controller: '7', value: '128' }, fromOne), { kind: 'control', channel: 1, controller: 6, value: 127 });
  assert.throws(() => message({ kind: 'control', channel: '1', controller: '7', value: '128' }, fromZero), { message: 'Controleer Waarde' });
  assert.deepEqual(message({ kind: 'raw', channel: '', bytes: 'C1 00' }, null), { kind: 'raw', bytes: [0xc1, 0x00] });
});

test('delays are whole milliseconds up to ten seconds, empty is none', () => {
  for (const [text, expected] of [['', 0], ['10000', 10000], [' 25 ', 25], ['10001', null], ['-1', null], ['2.5', null]]) {
    if (expected === null) assert.throws(() => delay(text), { message: 'Controleer Wachttijd (ms)' }, text);
    else assert.equal(delay(text), expected, text);
  }
});

test('a step reads in its device numbering, with a typed port as its name', () => {
  const devices = [fromZero, fromOne];
  const cases = [
    [{ device: 'd1', delay_ms: 0, message: { kind: 'program', program: 0, bank_msb: null, bank_lsb: null } }, '0 ms · Synth · Programma 1'],
    [{ device: 'd0', delay_ms: 0, message: { kind: 'program', program: 0, bank_msb: null, bank_lsb: null } }, '0 ms · Rack · Programma 0'],
    [{ device: 'd1', delay_ms: 5, message: { kind: 'program', program: 9, bank_msb: 0, bank_lsb: null } }, '5 ms · Synth · Programma 10 · Bank 1 / –'],
    [{ device: 'd1', message: { kind: 'bank', bank_msb: null, bank_lsb: 2 } }, '0 ms · Synth · Bank – / 3'],
    [{ device: 'd0', delay_ms: 20, message: { kind: 'control', controller: 7, value: 100 } }, '20 ms · Rack · Controller 7: 100'],
    [{ device: 'Bronpoort A', delay_ms: 0, message: { kind: 'raw', bytes: [240, 125, 1, 247] } }, '0 ms · Bronpoort A · F0 7D 01 F7'],
  ];
  for (const [step, text] of cases) assert.equal(describe(step, devices), text);
});
