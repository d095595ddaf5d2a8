// The fields of the next step and adding it to the preset draft: the device
// (or a port typed by hand), the hint of its numbering, the delay and the
// fields of the chosen message kind.
import { $, button, el, field, fill, messageOf, setText } from '../lib/dom.js';
import { numberInput } from './inputs.js';
import { texts } from './preset-rules.js';
import { delay, hint, message, texts as stepTexts } from './steps.js';

const otherPort = '__other';
const otherPortText = 'Andere bronpoort…';
const kinds = [['program', 'Programma en bank'], ['control', 'Controller'], ['raw', 'Ruwe MIDI']];

export function stepFields() {
  const kind = el('select', { id: 'stepKind' });
  fill(kind, kinds);
  return [
    field('Apparaat', el('select', { id: 'stepDevice' })),
    el('div', { id: 'stepPortRow', className: 'hidden' }, [field('Bronpoort', el('input', { type: 'text', id: 'stepPort', autocomplete: 'off' }))]),
    el('p', { id: 'stepNumbering', className: 'section-status' }),
    numberInput('stepDelay', 'Wachttijd (ms)'),
    field('Soort', kind),
    numberInput('stepChannel', 'Kanaal'),
    el('div', { id: 'stepProgramFields' }, [numberInput('stepProgram', 'Programma'), numberInput('stepBankMsb', 'Bank MSB'), numberInput('stepBankLsb', 'Bank LSB')]),
    el('div', { id: 'stepControlFields', className: 'hidden' }, [numberInput('stepController', 'Controller'), numberInput('stepValue', 'Waarde')]),
    el('div', { id: 'stepRawFields', className: 'hidden' }, [field('Bytes (hex)', el('textarea', { id: 'stepBytes', rows: 2 }))]),
    el('div', { className: 'button-row' }, [button('addStep', 'STAP TOEVOEGEN')]),
  ];
}

// `form` is the preset form that owns the draft.
export function stepEditor(library, form) {
  function chosenDevice() {
    const value = $('stepDevice').value;
    return value === otherPort ? null : library.device(value);
  }

  function showKind() {
    const kind = $('stepKind').value;
    $('stepProgramFields').classList.toggle('hidden', kind !== 'program');
    $('stepControlFields').classList.toggle('hidden', kind !== 'control');
    $('stepRawFields').classList.toggle('hidden', kind !== 'raw');
  }

  function deviceChanged() {
    const device = chosenDevice();
    $('stepPortRow').classList.toggle('hidden', $('stepDevice').value !== otherPort);
    $('stepNumbering').textContent = hint(device);
    if (device && device.channel) $('stepChannel').value = String(device.channel);
  }

  function typed() {
    return {
      kind: $('stepKind').value,
      channel: $('stepChannel').value,
      program: $('stepProgram').value,
      bank_msb: $('stepBankMsb').value,
      bank_lsb: $('stepBankLsb').value,
      controller: $('stepController').value,
      value: $('stepValue').value,
      bytes: $('stepBytes').value,
    };
  }

  function addStep() {
    try {
      if (form.draft().steps.length >= 128) throw new Error(texts.tooManySteps);
      const device = chosenDevice();
      const name = device ? device.id : $('stepPort').value.trim();
      if (!name) throw new Error(stepTexts.noDevice);
      form.addStep({ device: name, delay_ms: delay($('stepDelay').value), message: message(typed(), device) });
    } catch (error) {
      setText('midiResult', messageOf(error));
    }
  }

  $('stepDevice').addEventListener('change', deviceChanged);
  $('stepKind').addEventListener('change', showKind);
  $('addStep').addEventListener('click', addStep);
  showKind();

  return {
    renderDevices(devices) {
      fill($('stepDevice'), [...devices.map((device) => [device.id, device.name]), [otherPort, otherPortText]]);
      deviceChanged();
    },
  };
}
