// The profile's road straight to the maker's service, for a browser that no
// band device relays for: `/api/bandapp/v1/member-profile` on the page's
// origin, each request signed with this browser's key under its stored
// grant, without cookies.

import { base64 } from '../lib/byte-text.js';
import { claimsOf } from '../web/bridge-rules.js';
import { sha } from '../web/bridge.js';
import { cloudAnswer, failure } from './answers.js';
import { fetchProfile } from './profile-fetch.js';
import { isObject } from './tree.js';
import { uiTexts } from './ui-texts.js';

export const directPath = '/api/bandapp/v1/member-profile';
export const directProofTag = 'divadi-member-profile-request-1';
const directTimeoutMs = 12_000;
const encoder = new TextEncoder();

export const directTexts = { ownName: 'Meld je met je eigen naam aan om je profiel bij te werken.' };

export function directProofText({ method, ifMatch, bodyHash, browser, milliseconds, nonce, grantHash }) {
  return [directProofTag, method, directPath, ifMatch, bodyHash, browser, String(milliseconds), nonce, grantHash].join('\0');
}

// The stored grant's claims when they are this browser's, for the asked
// profile and still current; a setlist grant names no person, so there the
// password record's member counts.
export function grantFor({ grant, password, identity, namespace, member, now }) {
  const claims = claimsOf(grant);
  const owner = claims?.service === 'setlist' ? (isObject(password) ? password.member : null) : claims?.member;
  const fits =
    !!claims &&
    claims.namespace === namespace &&
    owner === member &&
    claims.browser === identity.id &&
    claims.public_key === identity.public_key &&
    Number.isFinite(claims.expires) &&
    claims.expires * 1000 > now;
  return fits ? claims : null;
}

// `records`: the browser runtime's storage (`get`, and `identity` for the
// browser key); `service` names the stored grant.
export function directTransport(records, service = 'setlist') {
  async function ask(method, namespace, member, envelope, ifMatch = '') {
    const [stored, password, identity] = await Promise.all([records.get(`bridge-${service}`), records.get(`web-password-${service}`), records.identity()]);
    const grant = stored?.grant;
    if (!grantFor({ grant, password, identity, namespace, member, now: Date.now() })) throw failure(directTexts.ownName);
    const put = method === 'PUT';
    const body = put ? JSON.stringify({ protocol: envelope.protocol, data: envelope.data }) : '';
    const milliseconds = Date.now();
    const nonce = crypto.randomUUID();
    const text = directProofText({ method, ifMatch, bodyHash: await sha(body), browser: identity.id, milliseconds, nonce, grantHash: await sha(grant.payload) });
    const signature = await crypto.subtle.sign({ name: 'ECDSA', hash: 'SHA-256' }, identity.key, encoder.encode(text));
    const headers = { 'X-Divadi-Browser': base64(encoder.encode(JSON.stringify({ grant, milliseconds, nonce, proof: base64(signature) }))) };
    if (put) Object.assign(headers, { 'Content-Type': 'application/json', 'If-Match': ifMatch });
    const { status, value } = await fetchProfile(directPath, {
      method, headers, body: put ? body : undefined, credentials: 'omit', timeoutMs: directTimeoutMs, unreachable: uiTexts.unreachable, tooLarge: uiTexts.tooLarge,
    });
    return cloudAnswer({ status, value }, namespace, member);
  }
  return {
    get: (namespace, member) => ask('GET', namespace, member),
    put: (namespace, member, envelope, { ifMatch } = {}) => ask('PUT', namespace, member, envelope, ifMatch),
  };
}
