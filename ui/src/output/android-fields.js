// The route editor's fields for gear the Android app reaches: Bluetooth
// MIDI, a USB fall-back and the input on the device, the app's status, and
// the accompanying devices.

import { button, check, el, field } from '../lib/dom.js';

export function buildAndroidFields(container) {
  container.append(
    field('Bluetooth-MIDI', el('select', { id: 'androidBleChoice' })),
    field('Bluetooth-naam', el('input', { type: 'text', id: 'androidBleName', maxLength: 120, autocomplete: 'off' })),
    field('USB-terugval', el('select', { id: 'androidUsbChoice' })),
    field('MIDI-ingang', el('input', { type: 'text', id: 'androidPort', inputMode: 'numeric', autocomplete: 'off', value: '0' })),
    el('p', { id: 'androidStatus', className: 'section-status', role: 'status' }),
    el('div', { className: 'button-row' }, [button('androidRefresh', 'USB EN STATUS BIJWERKEN'), button('androidScan', 'ZOEK BLUETOOTH-MIDI')]),
    el('div', { id: 'androidAccompany', className: 'hidden' }, [
      el('h4', { textContent: 'Begeleidende MIDI-apparaten' }),
      el('div', { id: 'androidDevices' }),
      check('androidDevicesOnly', 'Alleen deze apparaten, zonder bandpreset'),
    ]),
  );
}
