// A POST to the maker's service on the page's own origin, signed by the
// browser's key under its grant: the body {grant, milliseconds, nonce,
// proof}, without cookies or cache. `proofText({ milliseconds, nonce,
// grantHash })` builds the text the proof signs; `redirect` is fetch's.

import { sha, signed } from './proof.js';
import { randomId } from './random-id.js';

export async function grantRequest(path, { identity, grant, proofText, signal, redirect = 'follow' }) {
  const milliseconds = Date.now();
  const nonce = randomId();
  const proof = await signed(identity, proofText({ milliseconds, nonce, grantHash: await sha(grant.payload) }));
  return fetch(path, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ grant, milliseconds, nonce, proof }),
    credentials: 'omit',
    cache: 'no-store',
    redirect,
    signal,
  });
}
