// The output section's controls, built once into the settings panel, and
// the footer line that shows the output mode under every screen.

import { button, check, el, field } from '../lib/dom.js';

function sendingRows() {
  return [
    el('p', { id: 'outputState', className: 'section-status', role: 'status' }),
    el('div', { className: 'button-row' }, [
      button('outputArm', 'UITVOER AAN', { className: 'wide-button' }),
      button('outputStop', 'UITVOER STOP', { className: 'wide-button secondary' }),
    ]),
    el('div', { className: 'button-row' }, [button('outputPrepare', 'CUES VAN DIT NUMMER VERSTUREN', { className: 'wide-button' })]),
    field('Vastgepinde preset', el('select', { id: 'outputPinnedChoice' })),
    el('div', { className: 'button-row' }, [button('outputPinned', 'VASTGEPINDE PRESET VERSTUREN')]),
    el('p', { id: 'outputResult', className: 'section-status', role: 'status' }),
  ];
}

function automaticSection() {
  return el('details', { id: 'outputAutomaticSection', className: 'settings-subsection' }, [
    el('summary', { textContent: 'Bij eigen nummerkeuze' }),
    check('outputAutomatic', 'Automatisch MIDI bij mijn nummerkeuze'),
    el('div', { id: 'outputAutomaticAsk', className: 'button-row hidden' }, [button('outputAutomaticConfirm', 'INSCHAKELEN'), button('outputAutomaticCancel', 'ANNULEREN')]),
    el('p', { id: 'outputAutomaticState', className: 'section-status' }),
  ]);
}

function routeEditor() {
  return el('div', { id: 'outputRouteEditor' }, [
    field('Bron', el('select', { id: 'outputSource' })),
    field('Naam', el('input', { type: 'text', id: 'outputRouteName', maxLength: 80, autocomplete: 'off' })),
    el('div', { id: 'outputNetworkFields' }, [
      field('Bestemming', el('select', { id: 'outputEndpoint' })),
      el('div', { id: 'outputManualFields' }, [
        field('Adres', el('input', { type: 'text', id: 'outputHost', autocomplete: 'off', placeholder: '192.168.1.20' })),
        field('Poort', el('input', { type: 'text', id: 'outputPort', inputMode: 'numeric', autocomplete: 'off' })),
      ]),
      el('div', { id: 'outputBroadcastRow' }, [check('outputBroadcast', 'Gebruik deze MIDI-route ook bij ‘Alle poorten’')]),
    ]),
    el('div', { id: 'outputAndroidFields', className: 'hidden' }),
    el('div', { className: 'button-row' }, [button('outputSaveRoute', 'ROUTE OPSLAAN', { className: 'wide-button' }), button('outputNewRoute', 'NIEUWE ROUTE')]),
  ]);
}

function roleSection() {
  return [
    el('h4', { textContent: 'MIDI-apparaat' }),
    el('p', { id: 'outputRole', className: 'section-status' }),
    el('div', { id: 'outputTransfer', className: 'hidden' }, [
      field('Overdragen aan', el('select', { id: 'outputTransferPeer' })),
      el('div', { className: 'button-row' }, [button('outputTransferAsk', 'MIDI OVERDRAGEN')]),
      el('div', { id: 'outputTransferQuestion', className: 'hidden' }, [
        el('p', { id: 'outputTransferText' }),
        el('div', { className: 'button-row' }, [button('outputTransferConfirm', 'OVERDRAGEN'), button('outputTransferCancel', 'ANNULEREN')]),
      ]),
    ]),
  ];
}

export function buildPanel(panel) {
  panel.append(
    ...sendingRows(),
    automaticSection(),
    el('h4', { textContent: 'Uitvoerroutes' }),
    el('ul', { id: 'outputRoutes', className: 'entry-list' }),
    routeEditor(),
    el('h4', { textContent: 'Gevonden MIDI-sessies' }),
    el('ul', { id: 'outputDiscovered', className: 'entry-list' }),
    el('div', { className: 'button-row' }, [button('outputDiscover', 'ZOEK MIDI-SESSIES')]),
    ...roleSection(),
    el('h4', { textContent: 'Laatste verzendingen' }),
    el('ul', { id: 'outputHistory', className: 'entry-list' }),
  );
}

// The line under every screen, kept up to date even on a page without a
// footer.
export function footerLine() {
  const line = el('p', { id: 'outputFooter', className: 'output-footer' });
  const footer = document.querySelector('footer');
  if (footer) footer.append(line);
  return line;
}

export function show(element, on) {
  if (element) element.classList.toggle('hidden', !on);
}
