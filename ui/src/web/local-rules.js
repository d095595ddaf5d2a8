// The rules of local mode that need no page: the local flag, the ticket of
// a "#local=" fragment, a local status as a bridge target, and the back-off
// between failed connects. No DOM, no window.

import { isHex64, isUuid } from './bridge-rules.js';

export const texts = Object.freeze({
  tooLarge: 'Het lokale antwoord is te groot.',
  notJson: 'De lokale Zezododa-app geeft geen geldig antwoord.',
  refused: 'Lokale toegang niet geaccepteerd. Log online opnieuw in.',
  logoutPending:
    'Rond eerst het uitloggen af; open deze lokale webapp opnieuw zodra het bandtoestel bereikbaar is.',
  ticketTooLarge: 'De lokale toegang is te groot. Log opnieuw in.',
  ticketMissing: 'De lokale toegang ontbreekt. Log opnieuw in.',
  unknownApp: 'Onbekende lokale app.',
  needsLogin: 'Log online in om je lokale Zezododa te openen.',
  paused: 'App gepauzeerd of verbinding gesloten.',
  connecting: 'Lokale verbinding wordt gemaakt.',
  stale: 'Deze verbindingspoging is vervallen.',
  notReady: 'Open Zezododa op het bandtoestel en schakel de lokale verbinding in.',
  identityWrong: 'De lokale brugidentiteit klopt niet.',
  otherApp: 'Deze brug hoort bij een andere app.',
  noPersonalAccess: 'Persoonlijke lokale toegang ontbreekt.',
  noAnswer: 'De lokale verbinding reageert niet. Houd Zezododa op het bandtoestel open.',
  cut: 'Lokale verbinding onderbroken. Opdrachten worden niet herhaald.',
  unreachable: 'Lokale Zezododa niet bereikbaar. Controleer de bandwifi en lokale netwerktoegang.',
  frameTooLarge: 'Lokaal brugbericht te groot.',
  accessChanged: 'Lokale toegang is intussen gewijzigd.',
  unexpected: 'Onverwacht lokaal brugbericht.',
  mirlChanged: 'Mirl-verbinding gewijzigd.',
  otherConnection: 'Opdrachtantwoord hoort bij een andere verbinding.',
  accessRefused: 'Lokale toegang geweigerd.',
  otherWindow: 'Lokale toegang is in een ander venster gewijzigd. Opdracht niet verstuurd.',
  lapsed: 'Maak opnieuw verbinding. Deze opdracht is vervallen.',
  offline: 'De lokale brug is offline.',
  noReply: 'Geen bevestiging ontvangen. De opdracht wordt niet herhaald.',
  unconfirmed: 'Opdracht onbevestigd. Lees de actuele mix opnieuw.',
  renewed: 'Lokale toegang is vernieuwd. Maak opnieuw verbinding.',
  pagePaused: 'App gepauzeerd.',
  closedOnPurpose: 'Lokale verbinding bewust gesloten.',
  crossUnavailable: 'Zezododa is via deze lokale Zezododa-pagina niet beschikbaar. Open daarvoor Zezododa.',
});

export const maxAnswerChars = 16_384;
export const maxTicketChars = 180_000;
export const keptLocalFeatures = Object.freeze(['mirl-1', 'show-mode-1', 'show-mode-2', 'usb-samples-1', 'agenda-1']);
// The band's fixed member names, which the mixer app's personal access names.
export const bandMembers = Object.freeze(['Anna', 'Bram', 'Femke', 'Joris', 'Sanne']);

export function isLocalMode(protocol, flag) {
  return protocol === 'http:' && flag === true;
}

// The ticket of a "#local=" fragment; throws the text to show.
export function ticketOf(fragment) {
  if (fragment.length > maxTicketChars) throw new Error(texts.ticketTooLarge);
  let ticket;
  try {
    ticket = JSON.parse(decodeURIComponent(fragment.slice('#local='.length)));
  } catch {
    throw new Error(texts.ticketMissing);
  }
  const valid =
    ticket &&
    typeof ticket === 'object' &&
    typeof ticket.payload === 'string' &&
    typeof ticket.signature === 'string' &&
    typeof ticket.certificate === 'string' &&
    ticket.certificate !== '' &&
    typeof ticket.intermediate === 'string' &&
    ticket.intermediate !== '';
  if (!valid) throw new Error(texts.ticketMissing);
  return { payload: ticket.payload, signature: ticket.signature, certificate: ticket.certificate, intermediate: ticket.intermediate };
}

// The bridge target a local status names for `service` on `location`
// ({hostname, port}); throws the text to show.
export function localTarget(status, service, location) {
  if (!status?.authenticated) throw new Error(texts.needsLogin);
  if (!status.ready) throw new Error(texts.notReady);
  const { id, root, namespace } = status;
  if (!isUuid(id) || !isHex64(root) || typeof namespace !== 'string' || !namespace || namespace.length > 80) {
    throw new Error(texts.identityWrong);
  }
  if (status.service !== service) throw new Error(texts.otherApp);
  const rights =
    typeof status.writable === 'boolean' &&
    (service === 'setlist' ? status.member === null && status.writable === false : bandMembers.includes(status.member));
  if (!rights) throw new Error(texts.noPersonalAccess);
  return { id, root, namespace, service, host: location.hostname, port: Number(location.port) || 80 };
}

// Milliseconds to wait after `failures` failed connects in a row.
export function retryDelay(failures) {
  return Math.min(30_000, 1_000 * 2 ** Math.min(5, failures - 1));
}
