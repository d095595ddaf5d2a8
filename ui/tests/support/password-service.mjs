// What the maker's web service answers a band-password login or renewal
// with, and its check of a renewal's proof, for browser tests that stand in
// for that service on the page's origin.

import { createHash, createPublicKey, verify } from 'node:crypto';

// P-256 public keys in SubjectPublicKeyInfo form start with these bytes,
// followed by the raw point the browser stores.
const keyPrefix = Buffer.from('3059301306072a8648ce3d020106082a8648ce3d030107034200', 'hex');

// A grant reply for the browser of `request` ({browser_id, public_key,
// service}), valid for `days`.
export function grantReply(request, { root, namespace, member, days = 1 }) {
  const claims = {
    browser: request.browser_id, public_key: request.public_key, service: request.service, namespace,
    member: 'library', writable: false, expires: Math.floor(Date.now() / 1000) + days * 86_400,
  };
  return {
    protocol: 'divadi-web-password-1', root, namespace, endpoints: [], member,
    grant: { payload: JSON.stringify(claims), signature: '', certificate: '', intermediate: '' },
    local_ticket: null,
  };
}

// Whether a renewal's proof is the browser key's signature over its text.
export function renewalProven({ grant, milliseconds, nonce, proof }) {
  const claims = JSON.parse(grant.payload);
  const grantHash = createHash('sha256').update(grant.payload).digest('hex');
  const text = ['divadi-webrenew-v1', claims.service, claims.browser, milliseconds, nonce, grantHash].join('\0');
  const key = createPublicKey({ key: Buffer.concat([keyPrefix, Buffer.from(claims.public_key, 'base64')]), format: 'der', type: 'spki' });
  return verify('sha256', Buffer.from(text), { key, dsaEncoding: 'ieee-p1363' }, Buffer.from(proof, 'base64'));
}
