// The controls of "Nummerkeuze en bandwifi": the mode choice, apply, lead
// and search again, the state line, the device list and the result line.

import { $, button, el, fill } from '../lib/dom.js';
import { texts } from './peer-rules.js';

export function buildPeerPanel(host) {
  const mode = el('select', { id: 'peerMode' });
  fill(mode, [
    ['self', texts.modeSelf],
    ['follow', texts.modeFollow],
  ]);
  host.append(
    el('p', { id: 'peerState', className: 'section-status' }),
    el('div', { className: 'field' }, [el('label', { htmlFor: 'peerMode', textContent: 'Nummerkeuze' }), mode]),
    el('div', { className: 'button-row' }, [
      button('peerApply', texts.apply),
      button('peerLead', texts.lead),
      button('peerRescan', texts.rescan),
    ]),
    el('ul', { id: 'peerDevices', className: 'peer-devices' }),
    el('p', { id: 'peerResult', className: 'section-status', role: 'status' }),
  );
}

// Names and texts of other devices go in as text only.
export function renderDevices(lines) {
  $('peerDevices').replaceChildren(
    ...lines.map(({ name, text }) =>
      el('li', {}, name ? [el('strong', { textContent: name }), document.createTextNode(` · ${text}`)] : [document.createTextNode(text)]),
    ),
  );
}
