// The rules of password access and the web logout that need no page: which
// login replies count, when a grant is this browser's and when it is due for
// renewal, the local pages a stored ticket opens, and which stored keys a
// logout removes. No DOM, no window.

import { cleanName, claimsOf, hostOf, isHex64, isUuid } from './bridge-rules.js';
import { localHttpPorts } from './constants.js';

export const texts = Object.freeze({
  wrongApp: 'De ontvangen toegang hoort niet bij deze webapp.',
  badMembers: 'De lijst met bandleden klopt niet.',
});

export const passwordProtocol = 'divadi-web-password-1';
// The proof of a renewal request to the maker's service.
export const renewalProofTag = 'divadi-webrenew-v1';
export const renewWithinSeconds = 30 * 86_400;
export const maxTicketChars = 24_000;

// The grant's claims when they are this browser's, for `service` and the
// stored band, and not expired (`now` in milliseconds); else null.
export function accessClaims(grant, namespace, identity, service, now) {
  const claims = claimsOf(grant);
  const valid =
    !!claims &&
    claims.browser === identity.id &&
    claims.public_key === identity.public_key &&
    claims.service === service &&
    claims.namespace === namespace &&
    Number.isFinite(claims.expires) &&
    claims.expires * 1000 > now;
  return valid ? claims : null;
}

// A login or renewal reply that carries a grant, in its one accepted form.
export function grantReply(reply, identity, service, now) {
  const valid =
    reply?.protocol === passwordProtocol &&
    isHex64(reply.root) &&
    typeof reply.namespace === 'string' &&
    reply.namespace !== '' &&
    Array.isArray(reply.endpoints) &&
    reply.endpoints.length <= 64 &&
    !!accessClaims(reply.grant, reply.namespace, identity, service, now);
  if (!valid) throw new Error(texts.wrongApp);
  return reply;
}

// The members of a `choose_member` reply.
export function memberChoice(reply) {
  const members = reply?.members;
  const valid =
    Array.isArray(members) &&
    members.length >= 1 &&
    members.length <= 20 &&
    members.every((name) => typeof name === 'string' && name.length <= 80);
  if (!valid) throw new Error(texts.badMembers);
  return members;
}

// Without force a grant is renewed only in its last 30 days.
export function renewalDue(claims, now, force = false) {
  return !!claims && (force || claims.expires * 1000 - now <= renewWithinSeconds * 1000);
}

export function renewalProofText({ service, browser, milliseconds, nonce, grantHash }) {
  return [renewalProofTag, service, browser, milliseconds, nonce, grantHash].join('\0');
}

// A private IPv4 address a band device may have on the LAN.
export function privateAddress(text) {
  if (typeof text !== 'string' || !/^\d{1,3}(\.\d{1,3}){3}$/.test(text)) return false;
  const parts = text.split('.').map(Number);
  if (parts.some((part) => part > 255) || parts[3] < 1 || parts[3] > 254) return false;
  const [a, b] = parts;
  return a === 10 || (a === 172 && b >= 16 && b <= 31) || (a === 192 && b === 168) || (a === 169 && b === 254);
}

function ticketFits(ticket, record, service, now) {
  let claims;
  try {
    claims = JSON.parse(ticket.payload);
  } catch {
    return false;
  }
  return (
    !!claims &&
    claims.version === 1 &&
    claims.service === service &&
    claims.writable === (service === 'mix') &&
    claims.member === (service === 'mix' ? record.member : 'library') &&
    claims.namespace === record.namespace &&
    Number.isSafeInteger(claims.expires) &&
    claims.expires * 1000 > now &&
    typeof ticket.signature === 'string' &&
    typeof ticket.certificate === 'string' &&
    typeof ticket.intermediate === 'string'
  );
}

// The local pages that the "web-password-" record's ticket opens: per
// endpoint its private addresses (first 8), then its host name.
export function localDestinations(record, service, now) {
  const ticket = record?.local_ticket;
  if (!ticket || typeof ticket !== 'object') return [];
  const text = JSON.stringify(ticket);
  if (text.length > maxTicketChars || !ticketFits(ticket, record, service, now)) return [];
  const port = localHttpPorts[service];
  const fragment = '#local=' + encodeURIComponent(text);
  const destinations = [];
  for (const entry of record.endpoints || []) {
    const fits =
      entry?.service === service &&
      entry.local_http_port === port &&
      isUuid(entry.id) &&
      entry.host === hostOf(entry.id, service) &&
      entry.root === record.root &&
      entry.namespace === record.namespace;
    if (!fits) continue;
    const addresses = (Array.isArray(entry.lan_ipv4) ? entry.lan_ipv4 : []).filter(privateAddress).slice(0, 8);
    const base = {
      id: entry.id,
      root: entry.root,
      namespace: entry.namespace,
      name: typeof entry.name === 'string' ? cleanName(entry.name) : '',
      public_key_hash: entry.public_key_hash,
    };
    for (const address of addresses) destinations.push({ ...base, fallback: false, url: `http://${address}:${port}/${fragment}` });
    destinations.push({ ...base, fallback: addresses.length > 0, url: `http://${entry.host}:${port}/${fragment}` });
  }
  return destinations;
}

const logoutKeys = new Set([
  'divadi.songColorInstrument.v1',
  'divadi.metronome.mode',
  'divadi-local-session',
  'divadi-access-setlist',
  'divadi-access-mix',
  'divadi-auto-follow-attempt',
  'divadi-auto-mix-attempt',
]);

// Whether a logout removes the local or session storage key `key`. The
// member profile's replica is local data of the web apps too: left behind,
// the next person on this browser would find the member's unsent changes
// and recovery records.
export function webLogoutKey(key) {
  return /^(mixlane|setlist|mirl)\./.test(key) || key.startsWith('member-profile:') || logoutKeys.has(key);
}

// A logout epoch stamp: milliseconds, a hyphen, a random fraction.
export function epochStamp(now = Date.now(), random = Math.random()) {
  return `${now}-${random}`;
}

// Whether the login form must be shown without force: not for a pairing or
// online code in the address, a valid grant (for the setlist app only with
// a member in its "web-password-" record), a working older online device
// code or an unexpired pending pairing.
export function loginNeeded({ fragment, claims, passwordRecord, legacyUsable, pendingPair, service, now }) {
  if (fragment.startsWith('#koppelen=') || fragment.startsWith('#online=')) return false;
  if (claims && (service !== 'setlist' || !!passwordRecord?.member)) return false;
  if (service === 'setlist' && (legacyUsable || (pendingPair && pendingPair.expires > now))) return false;
  return true;
}
