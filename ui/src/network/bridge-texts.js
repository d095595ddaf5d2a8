// What the web bridge screen says: the maker's web app address, the
// bridge status line, the browsers that may use it and a pairing code's
// expiry. No DOM, no window.

import { makerOrigin } from '../lib/maker-origin.js';

export const texts = Object.freeze({
  heading: 'Webapps op de bandwifi',
  open: 'Open Zezododa in de browser',
  openMix: 'Open Mixlane in de browser',
  available: 'Beschikbaar voor de webapps',
  off: 'Webverbinding staat uit.',
  ready: 'Gereed · ',
  clients: ' webapparaten verbonden',
  signIn: 'Meld deze app aan met het bandwachtwoord. De webverbinding wordt daarna automatisch ingericht.',
  pair: 'KOPPEL EEN BROWSER',
  validUntil: 'Geldig tot ',
  qrLabel: 'Webkoppelcode',
});

export function webAppAddress(service) {
  return `${makerOrigin}/apps/${service === 'mix' ? 'mix' : 'zezododa'}/`;
}

export function statusLine(status) {
  const value = status || {};
  if (!value.enabled) return texts.off;
  if (value.ready) return `${texts.ready}${Number(value.clients) || 0}${texts.clients}`;
  return value.error || texts.signIn;
}

// Browsers not withdrawn: the name, and " · " and the member when there
// is one.
export function deviceLines(status) {
  return ((status && status.devices) || [])
    .filter((device) => device && !device.revoked)
    .map((device) => {
      const name = typeof device.name === 'string' ? device.name : '';
      return typeof device.member === 'string' && device.member ? `${name} · ${device.member}` : name;
    });
}

// "Geldig tot " and the local time of Unix seconds.
export function validUntil(seconds) {
  const time = new Date(seconds * 1000).toLocaleTimeString('nl-NL', { hour: '2-digit', minute: '2-digit' });
  return texts.validUntil + time;
}

// Only a link on the maker's site becomes a link on the page.
export function pairingAddress(url) {
  return typeof url === 'string' && url.startsWith(`${makerOrigin}/`) ? url : null;
}
