// What the browser's key proofs are made of: the hex SHA-256 of a text,
// and the browser key's raw ECDSA P-256 signature over a text in Base64.

import { base64 } from '../lib/byte-text.js';

const encoder = new TextEncoder();

function hex(bytes) {
  return [...new Uint8Array(bytes)].map((byte) => byte.toString(16).padStart(2, '0')).join('');
}

// `data`: a text (hashed as UTF-8) or bytes.
export async function sha(data) {
  return hex(await crypto.subtle.digest('SHA-256', typeof data === 'string' ? encoder.encode(data) : data));
}

// `identity` is the browser's stored key record (Storage.identity).
export async function signed(identity, text) {
  return base64(await crypto.subtle.sign({ name: 'ECDSA', hash: 'SHA-256' }, identity.key, encoder.encode(text)));
}
