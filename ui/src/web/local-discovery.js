// Whether a band device's /local/discover answer proves that it is the
// device a stored destination names: a fresh, signed payload for our nonce,
// by the key whose hash the destination holds.

import { bytesOfBase64 } from '../lib/byte-text.js';
import { localDiscoveryTag } from './constants.js';

const members = ['id', 'issued', 'namespace', 'nonce', 'protocol', 'public_key', 'root', 'service'];
export const freshnessMs = 30_000;

function bytesOf(text) {
  try {
    return bytesOfBase64(text);
  } catch {
    return null;
  }
}

async function hexSha(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return [...digest].map((byte) => byte.toString(16).padStart(2, '0')).join('');
}

function payloadOf(text) {
  try {
    const value = JSON.parse(text);
    return value && typeof value === 'object' && !Array.isArray(value) ? value : null;
  } catch {
    return null;
  }
}

// `destination`: {id, root, namespace, public_key_hash}; `now` in milliseconds.
export async function verifyLocalDiscovery(envelope, destination, nonce, now, service) {
  const { payload, signature } = envelope || {};
  if (typeof payload !== 'string' || payload.length > 1800) return false;
  if (typeof signature !== 'string' || signature.length > 128) return false;
  if (typeof destination?.public_key_hash !== 'string' || !/^[0-9a-f]{64}$/.test(destination.public_key_hash)) return false;
  const value = payloadOf(payload);
  if (!value || Object.keys(value).sort().join() !== members.join()) return false;
  const fits =
    value.protocol === localDiscoveryTag &&
    value.id === destination.id &&
    value.root === destination.root &&
    value.namespace === destination.namespace &&
    value.service === service &&
    value.nonce === nonce &&
    Number.isSafeInteger(value.issued) &&
    Math.abs(value.issued * 1000 - now) <= freshnessMs &&
    typeof value.public_key === 'string' &&
    value.public_key.length <= 160;
  if (!fits) return false;
  const key = bytesOf(value.public_key);
  const raw = bytesOf(signature);
  if (!key || key.length !== 91 || !raw || raw.length !== 64) return false;
  if ((await hexSha(key)) !== destination.public_key_hash) return false;
  try {
    const verifier = await crypto.subtle.importKey('spki', key, { name: 'ECDSA', namedCurve: 'P-256' }, false, ['verify']);
    const signed = new TextEncoder().encode(`${localDiscoveryTag}\0${payload}`);
    return await crypto.subtle.verify({ name: 'ECDSA', hash: 'SHA-256' }, verifier, raw, signed);
  } catch {
    return false;
  }
}
