// The rules of the browser's online library that need no network: device
// codes and their address fragment, the checks of a manifest, the text the
// browser key signs for an online request, and the bounded reading of an
// answer. No DOM, no window.

import { isUuid } from './bridge-rules.js';
import { cloudLabel, cloudProofTag, cloudTokenPrefix, makerOrigin } from './constants.js';

export const basePath = '/api/bandapp/v1/';
export const snapshotMost = 6_291_456;
export const manifestMost = 262_144;
export const smallMost = 4_096;
export const agendaMost = 3_145_728;
export const fragmentMost = 600;
export const devicesMost = 128;
export const deviceNameMost = 160;
export const agendaSpacingMs = 300_000;
export const agendaProtocol = 'divadi-agenda-1';

export const texts = Object.freeze({
  codeInvalid: 'Ongeldige online koppelcode.',
  codeIncomplete: 'Plak de volledige apparaatcode van de DIVADI-site.',
  unknownFunction: 'Onbekende online functie.',
  paused: 'App gepauzeerd na zes uur.',
  changed: 'De online koppeling is intussen gewijzigd.',
  otherProfile: 'Deze toegang hoort bij een ander browserprofiel. Meld je opnieuw aan met het bandwachtwoord.',
  offline:
    'Online tijdelijk niet bereikbaar. Je lokale bibliotheek en bandverbinding blijven beschikbaar; bijwerken volgt zodra er weer internet is.',
  expired: 'Toegang verlopen of ingetrokken. Meld je opnieuw aan met het bandwachtwoord. Je bibliotheek blijft bewaard.',
  conflict: 'Online gewijzigd; wordt bij de volgende ronde opgehaald.',
  tooLarge: 'Online antwoord is te groot.',
  notText: 'Online antwoord is ongeldig.',
  devicesInvalid: 'Online apparatenlijst ongeldig.',
  snapshotInvalid: 'Online momentopname ongeldig.',
  ownMissing: 'Eigen online apparaat ontbreekt.',
  packageChanged: 'Online pakket is gewijzigd.',
  packageUnusable: 'Een online pakket is onbruikbaar; de vorige goede kopie en je eigen gegevens blijven bewaard.',
  leaderInvalid: 'Online leideridentiteit ongeldig.',
  ownInvalid:
    'Je eigen online kopie kon niet worden gelezen. Meld dit aan de bandbeheerder; de vorige goede kopie blijft bewaard.',
  notConfirmed: 'De online opslag is niet bevestigd.',
  raced: 'Online koppeling gewijzigd.',
  agendaInvalid: 'Online agenda is ongeldig.',
});

export function failedStatus(status) {
  return `Online bijwerken mislukt (${status}).`;
}

export function agendaFailure(text) {
  return `Agenda niet bijgewerkt: ${text} Je opgeslagen afspraken blijven beschikbaar.`;
}

const tokenPattern = new RegExp(`^${cloudTokenPrefix}[0-9a-f]{64}$`);

// The token of a device code "label|origin|token", or null when the code
// has another form. Tokens go only to the maker's own origin.
export function tokenOfCode(code) {
  const parts = typeof code === 'string' ? code.split('|') : [];
  if (parts.length !== 3 || parts[0] !== cloudLabel || parts[1] !== makerOrigin) return null;
  return tokenPattern.test(parts[2]) ? parts[2] : null;
}

// The device code of an address fragment "#online=...", or null for
// another fragment; a malformed code throws.
export function onlineFragment(fragment) {
  const prefix = '#online=';
  if (typeof fragment !== 'string' || !fragment.startsWith(prefix)) return null;
  if (fragment.length > fragmentMost) throw new Error(texts.codeInvalid);
  let code;
  try {
    code = decodeURIComponent(fragment.slice(prefix.length));
  } catch {
    throw new Error(texts.codeInvalid);
  }
  if (tokenOfCode(code) === null) throw new Error(texts.codeInvalid);
  return code;
}

const controlCharacters = /[\u0000-\u001f\u007f-\u009f]/;
const hex64 = /^[0-9a-f]{64}$/;

function anyUuid(value) {
  return typeof value === 'string' && /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i.test(value);
}

function checkEntry(entry) {
  if (entry === null || entry === undefined) return null;
  const valid =
    typeof entry === 'object' &&
    hex64.test(entry.hash) &&
    Number.isInteger(entry.size) &&
    entry.size >= 0 &&
    entry.size <= snapshotMost;
  if (!valid) throw new Error(texts.snapshotInvalid);
  return { hash: entry.hash, size: entry.size };
}

function checkDevice(device) {
  const fits =
    device &&
    typeof device === 'object' &&
    anyUuid(device.id) &&
    typeof device.name === 'string' &&
    [...device.name].length <= deviceNameMost &&
    !controlCharacters.test(device.name);
  if (!fits) throw new Error(texts.devicesInvalid);
  return { id: device.id, name: device.name, current: checkEntry(device.current), previous: checkEntry(device.previous) };
}

// The checked manifest of an answer's text: { own, devices }.
export function checkManifest(text) {
  let manifest;
  try {
    manifest = JSON.parse(text);
  } catch {
    throw new Error(texts.devicesInvalid);
  }
  const fits =
    manifest &&
    typeof manifest === 'object' &&
    manifest.protocol === cloudLabel &&
    manifest.max_bytes === snapshotMost &&
    isUuid(manifest.device_id) &&
    Array.isArray(manifest.devices) &&
    manifest.devices.length >= 1 &&
    manifest.devices.length <= devicesMost;
  if (!fits) throw new Error(texts.devicesInvalid);
  const devices = manifest.devices.map(checkDevice);
  if (new Set(devices.map((device) => device.id)).size !== devices.length) throw new Error(texts.devicesInvalid);
  const own = devices.find((device) => device.id === manifest.device_id);
  if (!own) throw new Error(texts.ownMissing);
  return { own, devices };
}

// The online leader of a pairing answer's text (null when none is named).
export function pairingLeader(text) {
  let leader;
  try {
    leader = JSON.parse(text)?.pairing?.leader;
  } catch {
    throw new Error(texts.leaderInvalid);
  }
  if (leader === undefined || leader === null) return null;
  if (!anyUuid(leader)) throw new Error(texts.leaderInvalid);
  return leader;
}

// The agenda answer's text, checked.
export function checkAgenda(text) {
  let agenda;
  try {
    agenda = JSON.parse(text);
  } catch {
    throw new Error(texts.agendaInvalid);
  }
  const fits =
    agenda && agenda.protocol === agendaProtocol && typeof agenda.ics === 'string' && typeof agenda.fetched_at === 'string';
  if (!fits) throw new Error(texts.agendaInvalid);
  return agenda;
}

// The text the browser key signs for one online request; `bodyHash` and
// `grantHash` are lower-case hex SHA-256.
export function cloudProofText({ method, path, ifMatch = '', bodyHash, browser, milliseconds, nonce, grantHash }) {
  return [cloudProofTag, method, basePath + path, ifMatch, bodyHash, browser, String(milliseconds), nonce, grantHash].join(
    '\0',
  );
}

// The body of `response` as strict UTF-8 text of at most `limit` bytes; the
// reader is cancelled whatever happens.
export async function bounded(response, limit) {
  return utf8Text(await boundedBytes(response, limit));
}

// The body of `response`, at most `limit` bytes, as bytes.
export async function boundedBytes(response, limit) {
  const declared = Number(response.headers.get('content-length') ?? 0);
  const reader = response.body ? response.body.getReader() : null;
  try {
    if (declared > limit) throw new Error(texts.tooLarge);
    const chunks = [];
    let total = 0;
    while (reader) {
      const { done, value } = await reader.read();
      if (done) break;
      total += value.length;
      if (total > limit) throw new Error(texts.tooLarge);
      chunks.push(value);
    }
    if (chunks.length === 1) return chunks[0];
    const bytes = new Uint8Array(total);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  } finally {
    reader?.cancel().catch(() => {});
  }
}

// Fails as `utf8Text` does, without making the text: bytes all below 0x80
// are UTF-8 as they stand, and a package of megabytes is checked for that far
// faster than it is decoded.
export function checkUtf8(bytes) {
  let high = 0;
  for (let i = 0; i < bytes.length; i++) high |= bytes[i];
  if (high >= 0x80) utf8Text(bytes);
}

// `bytes` as strict UTF-8 text.
export function utf8Text(bytes) {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    throw new Error(texts.notText);
  }
}
