// The rules of a preset step as the user types it: the device's numbering,
// number ranges, raw bytes with comments, and the one-line description of a
// step. No page elements here, so the preset editor and its tests share them.
(function () {
  'use strict';

  var texts = {
    noDevice: 'Vul een apparaatnaam in',
    check: 'Controleer ',
    rawForm: 'Gebruik bytes zoals F0 7D 01 F7',
    noProgram: 'Vul een programma of bank in',
    hintOne: 'Invoer en weergave 1–128; opgeslagen MIDI blijft 0–127.',
    hintZero: 'Invoer en weergave 0–127.',
  };

  // Devices counting from one show and take 1 to 128 and store one lower.
  function fromOne(device) {
    return Boolean(device) && (device.numbering === '1..128' || device.numbering === 'legacy:2');
  }

  function hint(device) {
    return fromOne(device) ? texts.hintOne : texts.hintZero;
  }

  // An empty field gives null; anything else must be a whole number in the
  // numbering's range, else the field's label is named.
  function number(text, label, device, optional) {
    var trimmed = String(text === undefined || text === null ? '' : text).trim();
    if (trimmed === '' && optional) return null;
    var value = Number(trimmed);
    var low = fromOne(device) ? 1 : 0;
    if (trimmed === '' || !/^-?\d+$/.test(trimmed) || value < low || value > low + 127) throw new Error(texts.check + label);
    return value - low;
  }

  function channel(text) {
    var value = Number(String(text).trim());
    if (!/^\d+$/.test(String(text).trim()) || value < 1 || value > 16) throw new Error(texts.check + 'Kanaal');
    return value;
  }

  function delay(text) {
    var trimmed = String(text).trim();
    var value = trimmed === '' ? 0 : Number(trimmed);
    if (!/^\d*$/.test(trimmed) || value > 10000) throw new Error(texts.check + 'Wachttijd (ms)');
    return value;
  }

  // Comments go first, so "F0 7D // note" reads as two bytes.
  function rawBytes(text) {
    var clean = String(text).replace(/\/\*[\s\S]*?\*\//g, ' ').replace(/\/\/[^\n]*/g, ' ').trim();
    if (!/^[0-9A-Fa-f]{2}(\s+[0-9A-Fa-f]{2})*$/.test(clean)) throw new Error(texts.rawForm);
    return clean.split(/\s+/).map(function (pair) {
      return parseInt(pair, 16);
    });
  }

  // `input` holds the typed fields; `device` the chosen device record (or
  // null for a typed port name).
  function message(input, device) {
    var kind = input.kind;
    if (kind === 'raw') return { kind: 'raw', bytes: rawBytes(input.bytes) };
    var ch = channel(input.channel);
    if (kind === 'control') {
      return { kind: 'control', channel: ch, controller: number(input.controller, 'Controller', device), value: number(input.value, 'Waarde', device) };
    }
    var msb = number(input.bank_msb, 'Bank MSB', device, true);
    var lsb = number(input.bank_lsb, 'Bank LSB', device, true);
    var program = number(input.program, 'Programma', device, true);
    if (program === null && msb === null && lsb === null) throw new Error(texts.noProgram);
    if (program === null) return { kind: 'bank', channel: ch, bank_msb: msb, bank_lsb: lsb };
    return { kind: 'program', channel: ch, bank_msb: msb, bank_lsb: lsb, program: program };
  }

  function shown(value, device) {
    return value === null || value === undefined ? '–' : String(value + (fromOne(device) ? 1 : 0));
  }

  function hex(bytes) {
    return window.DivadiForm.hex(bytes);
  }

  function describe(step, devices) {
    var device = (devices || []).filter(function (entry) {
      return entry.id === step.device;
    })[0] || null;
    var m = step.message || {};
    var what;
    if (m.kind === 'raw') what = hex(m.bytes);
    else if (m.kind === 'control') what = 'Controller ' + shown(m.controller, device) + ': ' + shown(m.value, device);
    else {
      var parts = [];
      if (m.kind === 'program') parts.push('Programma ' + shown(m.program, device));
      if (m.bank_msb !== null && m.bank_msb !== undefined || m.bank_lsb !== null && m.bank_lsb !== undefined || m.kind === 'bank') {
        parts.push('Bank ' + shown(m.bank_msb, device) + ' / ' + shown(m.bank_lsb, device));
      }
      what = parts.join(' · ');
    }
    return (step.delay_ms || 0) + ' ms · ' + (device ? device.name : step.device) + ' · ' + what;
  }

  window.DivadiMidiSteps = Object.freeze({
    texts: texts,
    fromOne: fromOne,
    hint: hint,
    number: number,
    delay: delay,
    rawBytes: rawBytes,
    message: message,
    describe: describe,
  });
})();
