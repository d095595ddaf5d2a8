// What the online library screen and the first start say about the online
// status. No DOM, no window.

import { makerOrigin } from '../lib/maker-origin.js';

export const texts = Object.freeze({
  notLinked: 'Nog niet aangemeld.',
  off: 'Online bijwerken staat uit.',
  busy: 'Bibliotheek online bijwerken…',
  updated: 'Bijgewerkt ',
  waiting: 'Wacht op internet om de bibliotheek bij te werken.',
  thisDevice: 'Dit apparaat: ',
  automatic: 'Je bibliotheek wordt automatisch bijgewerkt.',
  signIn: 'Meld je aan met het bandwachtwoord. Je bandgegevens worden daarna automatisch opgehaald.',
  fetching: 'Je bandbibliotheek wordt opgehaald…',
  fetched: 'De online bibliotheek is bijgewerkt.',
  willFetch: 'Je bibliotheek wordt opgehaald.',
  signInBelow: 'Aanmelden kan hieronder of in Instellingen.',
  enabled: 'Online bijwerken',
  refresh: 'NU BIJWERKEN',
  login: 'AANMELDEN',
  manage: 'BANDAGENDA BEHEREN',
  openManagement: `Open ${makerOrigin}/bandagenda/app in een browser om de bandagenda te beheren.`,
  pollFailed: 'Online bijwerken lukt nog niet: ',
});

const separator = ' · ';

// Unix seconds as a Dutch date and time in the local zone.
export function localTime(seconds) {
  return new Date(seconds * 1000).toLocaleString('nl-NL', { dateStyle: 'short', timeStyle: 'short' });
}

function linked(cloud) {
  return Boolean(cloud && cloud.configured);
}

export function stateLine(cloud) {
  const status = cloud || {};
  let state;
  if (!linked(status)) state = texts.notLinked;
  else if (!status.enabled) state = texts.off;
  else if (status.busy) state = texts.busy;
  else if (status.last_success) state = texts.updated + localTime(status.last_success);
  else state = texts.waiting;
  return [status.name, state, status.error, status.warning].filter(Boolean).join(separator);
}

// The first start's lines: { device, intro, status }.
export function firstStart(cloud, deviceName) {
  const status = cloud || {};
  const on = linked(status);
  let line = texts.signInBelow;
  if (on) {
    if (status.busy) line = texts.fetching;
    else if (status.error || status.warning) line = status.error || status.warning;
    else if (status.last_success) line = texts.fetched;
    else line = texts.willFetch;
  }
  return { device: texts.thisDevice + (deviceName || ''), intro: on ? texts.automatic : texts.signIn, status: line };
}
