// The checks of the device bridge session that need no socket: endpoints,
// pairing codes, the challenge, the grant's claims, the key proof text and
// the frames' size. No DOM, no window.

import { bytesOfBase64 } from '../lib/byte-text.js';
import { bridgeDomain, browserProofTag, browserProtocol, directoryProofTag, directoryProtocol, localHttpPorts } from './constants.js';

export const texts = Object.freeze({
  endpointInvalid: 'De lokale koppeling klopt niet. Open in de geïnstalleerde app een nieuwe koppelcode en scan die.',
  codeTooLarge: 'Koppelcode is te groot.',
  codeInvalid: 'Koppelcode ongeldig.',
  frameTooLarge: 'Brugbericht te groot.',
  frameInvalid: 'Brugbericht ongeldig.',
  paused: 'App gepauzeerd of verbinding gesloten.',
  stillPairing: 'De koppeling wordt nog gemaakt.',
  otherBand: 'Deze brug hoort bij een andere band.',
  connecting: 'Lokale brug verbinden...',
  unreachable:
    'Lokale brug niet bereikbaar. Controleer wifi, toestemming voor het lokale netwerk en het DIVADI-certificaat.',
  socketError:
    'Lokale brug niet bereikbaar. Sta toegang tot het lokale netwerk toe in je browser en controleer het DIVADI-certificaat.',
  closed: 'Lokale verbinding gesloten.',
  notConnected: 'Lokale brug niet verbonden.',
  identityWrong: 'De brugidentiteit klopt niet.',
  unexpectedProve: 'Onverwacht toegangsbericht.',
  notThisDevice: 'Deze toegang hoort niet bij dit apparaat.',
  unexpectedReady: 'Onverwachte brugbevestiging.',
  rightsChanged: 'Brugrechten gewijzigd.',
  closedMeanwhile: 'Lokale verbinding intussen gesloten.',
  refused: 'Opdracht geweigerd.',
  pairingRefused: 'Brugkoppeling geweigerd.',
  streamsCut: 'Verbinding met de brug onderbroken. Druk op OPNIEUW; er wordt niets dubbel verstuurd.',
  requestsCut: 'Verbinding onderbroken. De opdracht wordt niet opnieuw verstuurd.',
  otherWindow: 'De koppeling is in een ander venster gewijzigd; het oude antwoord is genegeerd.',
  accessRenewed: 'De toegang is vernieuwd. Maak de bandverbinding opnieuw.',
  sessionLapsed: 'De vorige verbinding is vervallen; opdracht niet verstuurd.',
  offline: 'De lokale brug is offline.',
  noReply: 'Geen bevestiging ontvangen. De opdracht wordt niet herhaald.',
  renewedElsewhere: 'De toegang is in een ander venster vernieuwd. De bandverbinding wordt opnieuw gemaakt.',
  asleep: 'App gepauzeerd na zes uur.',
  disconnected: 'Lokale brug verbroken.',
  pairingBusy: 'De koppeling wordt nog gemaakt. Probeer zo opnieuw.',
  mirlNeedsUpdate: 'Mirl werkt nog niet via dit bandtoestel. Werk de app daar bij.',
  mirlPathRefused: 'Deze Mirl-webfunctie is niet toegestaan.',
  mirlTooLong: 'Mirl-aanvraag duurde te lang. Druk op OPNIEUW.',
  mirlBadAccept: 'Ongeldige Mirl-bevestiging.',
  mirlOrder: 'Mirl-antwoord onderbroken: onjuiste berichtvolgorde. Druk op OPNIEUW.',
  mirlSilent: 'Mirl antwoordt niet meer. Druk op OPNIEUW; er is niets opnieuw verstuurd.',
  mirlRefused: 'Mirl-aanvraag geweigerd.',
  mirlCut: 'Mirl-verbinding onderbroken.',
});

export const mirlPaths = Object.freeze([
  'mirl/status', 'mirl/open', 'mirl/view', 'mirl/forget', 'mirl/turn', 'mirl/agenda-prepare', 'mirl/agenda-execute', 'mirl/evening',
]);
const mirlEvents = ['start', 'text', 'status', 'notice', 'done', 'error', 'result', 'wait', 'end', 'failed'];
export const maxStreamFrameBytes = 262_144;

// Whether `frame` (its text `text`) is the next frame of a stream whose
// last frame was number `last`.
export function nextStreamFrame(frame, text, last) {
  return (
    new TextEncoder().encode(text).length <= maxStreamFrameBytes &&
    frame.n === last + 1 &&
    mirlEvents.includes(frame.event) &&
    !!frame.data &&
    typeof frame.data === 'object' &&
    !Array.isArray(frame.data)
  );
}

export const maxFrameChars = 7_340_032;
export const maxPairingChars = 6_000;
export const maxEndpoints = 64;
export const keptFeatures = Object.freeze(['mirl-1', 'agenda-1']);

const uuidPattern = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const hex64 = /^[0-9a-f]{64}$/;

export function isUuid(value) {
  return typeof value === 'string' && uuidPattern.test(value);
}

export function isHex64(value) {
  return typeof value === 'string' && hex64.test(value);
}

export function hostOf(id, service) {
  return `${id}.${service}.${bridgeDomain}`;
}

// Control characters out, trimmed, at most 80 characters.
export function cleanName(name) {
  return [...name.replace(/[\u0000-\u001f\u007f]/g, '').trim()].slice(0, 80).join('');
}

// The checked endpoint of `v` for `service`, or a thrown error.
export function endpoint(v, service) {
  const valid =
    v &&
    typeof v === 'object' &&
    isUuid(v.id) &&
    v.service === service &&
    v.host === hostOf(v.id, service) &&
    Number.isInteger(v.port) &&
    v.port >= 1024 &&
    v.port <= 65535 &&
    isHex64(v.root) &&
    typeof v.namespace === 'string' &&
    v.namespace.length > 0 &&
    v.namespace.length <= 80;
  if (!valid) throw new Error(texts.endpointInvalid);
  const checked = { id: v.id, host: v.host, port: v.port, root: v.root, namespace: v.namespace, service };
  if (typeof v.name === 'string') checked.name = cleanName(v.name);
  return checked;
}

export function profilePath(root) {
  return `/api/bandapp/v1/browser/profile/${root}.mobileconfig`;
}

function decodeFragment(code) {
  const base64 = code.replace(/-/g, '+').replace(/_/g, '/');
  if (!/^[A-Za-z0-9+/]*={0,2}$/.test(base64)) throw new Error(texts.codeInvalid);
  let bytes;
  try {
    bytes = bytesOfBase64(base64);
  } catch {
    throw new Error(texts.codeInvalid);
  }
  try {
    return JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
  } catch {
    throw new Error(texts.codeInvalid);
  }
}

function fromArray(value, service) {
  const [form, named, id, port, root, namespace, token, expires] = value;
  if (value.length !== 8 || form !== 2 || named !== service || !Number.isSafeInteger(expires) || expires <= 0) {
    throw new Error(texts.codeInvalid);
  }
  return { version: 1, service, id, host: hostOf(id, service), port, root, namespace, token, expires, profile: profilePath(root) };
}

// The pairing code of an address fragment "#koppelen=...", or null for
// another fragment; a bad code throws its text.
export function pairingFragment(fragment, service) {
  const prefix = '#koppelen=';
  if (typeof fragment !== 'string' || !fragment.startsWith(prefix)) return null;
  if (fragment.length > maxPairingChars) throw new Error(texts.codeTooLarge);
  const value = decodeFragment(fragment.slice(prefix.length));
  const code = Array.isArray(value) ? fromArray(value, service) : value;
  if (!code || typeof code !== 'object') throw new Error(texts.codeInvalid);
  const checked = endpoint(code, service);
  const valid =
    code.version === 1 &&
    isHex64(code.token) &&
    Number.isSafeInteger(code.expires) &&
    code.expires > 0 &&
    code.profile === profilePath(code.root);
  if (!valid) throw new Error(texts.codeInvalid);
  return { version: 1, ...checked, token: code.token, expires: code.expires, profile: code.profile };
}

// Whether a challenge fits the target and service.
export function challengeFits(message, target, service) {
  return (
    message.protocol === browserProtocol &&
    message.bridge === target.id &&
    message.root === target.root &&
    message.namespace === target.namespace &&
    message.service === service &&
    isUuid(message.epoch) &&
    isHex64(message.nonce)
  );
}

// A grant payload's claims, or null when the payload is no JSON object.
export function claimsOf(grant) {
  try {
    const claims = JSON.parse(grant?.payload);
    return claims && typeof claims === 'object' && !Array.isArray(claims) ? claims : null;
  } catch {
    return null;
  }
}

// Whether a grant's claims name this browser, service and band and have
// not expired (`now` in milliseconds).
export function claimsFit(claims, { browser, publicKey, service, namespace, now }) {
  return (
    !!claims &&
    claims.browser === browser &&
    claims.public_key === publicKey &&
    claims.service === service &&
    claims.namespace === namespace &&
    Number.isFinite(claims.expires) &&
    claims.expires * 1000 > now
  );
}

// The text the browser key signs for a directory request.
export function directoryProofText({ service, browser, milliseconds, nonce, grantHash }) {
  return [directoryProofTag, service, browser, milliseconds, nonce, grantHash].join('\0');
}

// The endpoints of a directory answer for the stored band, or null when
// the answer does not count.
export function directoryEndpoints(answer, record, service) {
  const fits =
    answer?.protocol === directoryProtocol &&
    answer.root === record.root &&
    answer.namespace === record.namespace &&
    answer.service === service &&
    Array.isArray(answer.endpoints) &&
    answer.endpoints.length <= maxEndpoints;
  if (!fits) return null;
  const found = [];
  for (const entry of answer.endpoints) {
    let checked;
    try {
      checked = endpoint(entry, service);
    } catch {
      continue;
    }
    if (entry.local_http_port === localHttpPorts[service]) {
      checked.local_http_port = entry.local_http_port;
      checked.lan_ipv4 = Array.isArray(entry.lan_ipv4) ? entry.lan_ipv4.slice(0, 8) : [];
      if (isHex64(entry.public_key_hash)) checked.public_key_hash = entry.public_key_hash;
    }
    found.push(checked);
  }
  return found;
}

// `stored` with each found endpoint in place of the one of its id, new ones
// appended while fewer than 64.
export function withFound(stored, found) {
  const list = [...(stored || [])];
  for (const entry of found) {
    const at = list.findIndex((old) => old?.id === entry.id);
    if (at >= 0) list[at] = entry;
    else if (list.length < maxEndpoints) list.push(entry);
  }
  return list;
}

// The text the browser key signs for a challenge.
export function proofText({ bridge, epoch, nonce, grantHash }) {
  return [browserProofTag, bridge, epoch, nonce, grantHash].join('\0');
}

// A received frame as an object, or a thrown error with the session's text
// for a frame too large or not a JSON object.
export function readFrame(data, { tooLarge = texts.frameTooLarge, invalid = texts.frameInvalid } = {}) {
  if (typeof data !== 'string') throw new Error(invalid);
  if (data.length > maxFrameChars) throw new Error(tooLarge);
  let message;
  try {
    message = JSON.parse(data);
  } catch {
    throw new Error(invalid);
  }
  if (!message || typeof message !== 'object' || Array.isArray(message)) throw new Error(invalid);
  return message;
}

export function keptFeaturesOf(features) {
  return Array.isArray(features) ? keptFeatures.filter((feature) => features.includes(feature)) : [];
}

// The endpoints to store: the target first, then the candidates and the
// stored ones, each valid and of the target's band, no id twice, at most 64.
export function mergedEndpoints(target, candidates, stored, service) {
  const seen = new Set();
  const list = [];
  for (const entry of [target, ...(candidates || []).slice(0, maxEndpoints), ...(stored || [])]) {
    let checked;
    try {
      checked = endpoint(entry, service);
    } catch {
      continue;
    }
    if (checked.root !== target.root || checked.namespace !== target.namespace || seen.has(checked.id)) continue;
    seen.add(checked.id);
    list.push(checked);
    if (list.length === maxEndpoints) break;
  }
  return list;
}
