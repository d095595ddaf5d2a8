// The LAN page's own controls: the features a browser cannot offer are
// hidden, and the settings gain the band Wi-Fi panel (status, search again,
// song choice, take the lead) and the first start gains the pairing wizard.

import { $, button, el } from '../lib/dom.js';

export const texts = Object.freeze({
  panel: 'Bandwifi en nummerkeuze',
  reconnect: 'OPNIEUW ZOEKEN',
  wizard: 'Bandverbinding',
  retry: 'OPNIEUW PROBEREN',
  login: 'INLOGGEN',
  choice: 'Nummerkeuze',
  self: 'Zelf bedienen · alleen dit toestel',
  follow: 'Volgen · automatisch',
  lead: 'MIJ VOLGEN',
  leadHint:
    'Zelf bedienen is alleen lokaal bladeren, met dezelfde uitvoerrechten als een volger. MIJ VOLGEN neemt bewust de leiding over; samples en MIDI blijven onder hun bestaande rechten vallen.',
});

const unavailable = ['outputPanel', 'midiPanel', 'peerPanel', 'cueBar', 'localSongStatus', 'fullscreenSendCues'];

export function markUnavailable() {
  for (const id of unavailable) $(id)?.classList.add('web-unavailable');
  $('link')?.closest('details')?.classList.add('web-unavailable');
}

function status(id) {
  const line = el('p', { id, className: 'section-status' });
  line.setAttribute('role', 'status');
  return line;
}

// The panel "webBridgePanel" before "peerPanel", with the follow choice and
// the lead button; answers the controls the runtime wires.
export function buildBridgePanel() {
  const choice = el('select', { id: 'webFollowChoice' });
  choice.append(new Option(texts.self, 'self'), new Option(texts.follow, 'follow'));
  const reconnect = button('webReconnect', texts.reconnect);
  const lead = button('webLead', texts.lead);
  const panel = el('details', { id: 'webBridgePanel' }, [
    el('summary', { textContent: texts.panel }),
    status('webBridgeStatus'),
    el('div', { className: 'button-row' }, [reconnect]),
    status('webPairStatus'),
    el('div', { className: 'field' }, [el('label', { htmlFor: 'webFollowChoice', textContent: texts.choice }), choice]),
    el('div', { className: 'button-row' }, [lead]),
    el('p', { className: 'section-hint', textContent: texts.leadHint }),
  ]);
  const peer = $('peerPanel');
  const workspace = $('settingsWorkspace');
  if (peer && peer.parentNode) peer.parentNode.insertBefore(panel, peer);
  else workspace?.append(panel);
  return { panel, choice, reconnect, lead };
}

// The hidden wizard "webPairWizard" before "firstLibrary".
export function buildPairWizard() {
  const progress = el('p', { id: 'webPairProgress', className: 'section-status' });
  progress.setAttribute('role', 'status');
  const retry = button('webPairRetry', texts.retry);
  const login = button('webLogin', texts.login);
  const wizard = el('section', { id: 'webPairWizard', className: 'hidden' }, [
    el('h2', { textContent: texts.wizard }),
    progress,
    el('div', { className: 'button-row' }, [retry, login]),
  ]);
  const first = $('firstLibrary');
  if (first && first.parentNode) first.parentNode.insertBefore(wizard, first);
  else document.body.prepend(wizard);
  return { wizard, retry, login };
}
