// The rules of a preset step as the user types it: the device's numbering,
// number ranges, raw bytes with comments, and the one-line description of a
// step. No page elements here, so the preset editor and its tests share them.
import { hex } from '../lib/dom.js';

export const texts = {
  noDevice: 'Vul een apparaatnaam in',
  check: 'Controleer ',
  rawForm: 'Gebruik bytes zoals F0 7D 01 F7',
  noProgram: 'Vul een programma of bank in',
  hintOne: 'Invoer en weergave 1–128; opgeslagen MIDI blijft 0–127.',
  hintZero: 'Invoer en weergave 0–127.',
};

// Devices counting from one show and take 1 to 128 and store one lower.
export function fromOne(device) {
  return Boolean(device) && (device.numbering === '1..128' || device.numbering === 'legacy:2');
}

export function hint(device) {
  return fromOne(device) ? texts.hintOne : texts.hintZero;
}

// An empty field gives null; anything else must be a whole number in the
// numbering's range, else the field's label is named.
export function number(text, label, device, optional) {
  const trimmed = String(text === undefined || text === null ? '' : text).trim();
  if (trimmed === '' && optional) return null;
  const value = Number(trimmed);
  const low = fromOne(device) ? 1 : 0;
  if (trimmed === '' || !/^-?\d+$/.test(trimmed) || value < low || value > low + 127) throw new Error(texts.check + label);
  return value - low;
}

function channel(text) {
  const value = Number(String(text).trim());
  if (!/^\d+$/.test(String(text).trim()) || value < 1 || value > 16) throw new Error(texts.check + 'Kanaal');
  return value;
}

export function delay(text) {
  const trimmed = String(text).trim();
  const value = trimmed === '' ? 0 : Number(trimmed);
  if (!/^\d*$/.test(trimmed) || value > 10000) throw new Error(texts.check + 'Wachttijd (ms)');
  return value;
}

// Comments go first, so "F0 7D // note" reads as two bytes.
export function rawBytes(text) {
  const clean = String(text).replace(/\/\*[\s\S]*?\*\//g, ' ').replace(/\/\/[^\n]*/g, ' ').trim();
  if (!/^[0-9A-Fa-f]{2}(\s+[0-9A-Fa-f]{2})*$/.test(clean)) throw new Error(texts.rawForm);
  return clean.split(/\s+/).map((pair) => parseInt(pair, 16));
}

// `input` holds the typed fields; `device` the chosen device record (or
// null for a typed port name).
export function message(input, device) {
  const kind = input.kind;
  if (kind === 'raw') return { kind: 'raw', bytes: rawBytes(input.bytes) };
  const ch = channel(input.channel);
  if (kind === 'control') {
    return { kind: 'control', channel: ch, controller: number(input.controller, 'Controller', device), value: number(input.value, 'Waarde', device) };
  }
  const msb = number(input.bank_msb, 'Bank MSB', device, true);
  const lsb = number(input.bank_lsb, 'Bank LSB', device, true);
  const program = number(input.program, 'Programma', device, true);
  if (program === null && msb === null && lsb === null) throw new Error(texts.noProgram);
  if (program === null) return { kind: 'bank', channel: ch, bank_msb: msb, bank_lsb: lsb };
  return { kind: 'program', channel: ch, bank_msb: msb, bank_lsb: lsb, program };
}

function shown(value, device) {
  return value === null || value === undefined ? '–' : String(value + (fromOne(device) ? 1 : 0));
}

function given(value) {
  return value !== null && value !== undefined;
}

export function deviceOf(devices, id) {
  return (devices || []).find((entry) => entry.id === id) || null;
}

// A step names a device by id, or a port typed by hand.
export function deviceName(devices, id) {
  const device = deviceOf(devices, id);
  return device ? device.name : id;
}

function what(m, device) {
  if (m.kind === 'raw') return hex(m.bytes);
  if (m.kind === 'control') return 'Controller ' + shown(m.controller, device) + ': ' + shown(m.value, device);
  const parts = [];
  if (m.kind === 'program') parts.push('Programma ' + shown(m.program, device));
  if (given(m.bank_msb) || given(m.bank_lsb) || m.kind === 'bank') parts.push('Bank ' + shown(m.bank_msb, device) + ' / ' + shown(m.bank_lsb, device));
  return parts.join(' · ');
}

export function describe(step, devices) {
  const device = deviceOf(devices, step.device);
  return (step.delay_ms || 0) + ' ms · ' + (device ? device.name : step.device) + ' · ' + what(step.message || {}, device);
}
