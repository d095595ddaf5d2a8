import { el, field } from '../lib/dom.js';

// A text field for numbers: the MIDI fields take more than a number input
// allows (empty, or out of range to be refused with its label).
export function numberInput(id, label) {
  return field(label, el('input', { type: 'text', id, inputMode: 'numeric', autocomplete: 'off' }));
}
