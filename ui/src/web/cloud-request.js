// One request to the maker's online library: signed with the browser key
// under the band grant, or with a device code's token, given up after its
// time or when the client is paused, and its answer read within a limit.

import { base64 } from '../lib/byte-text.js';
import { claimsOf } from './bridge-rules.js';
import { basePath, bounded, boundedBytes, cloudProofText, failedStatus, manifestMost, texts } from './cloud-rules.js';
import { makerOrigin } from './constants.js';
import { sha, signed } from './proof.js';

export const requestTimeoutMs = 15_000;

const encoder = new TextEncoder();

async function browserProof(storage, config, { method, path, ifMatch, body }) {
  const identity = await storage.identity();
  const claims = claimsOf(config.grant);
  if (!claims || claims.browser !== identity.id || claims.public_key !== identity.public_key) {
    throw new Error(texts.otherProfile);
  }
  const milliseconds = Date.now();
  const nonce = crypto.randomUUID();
  const text = cloudProofText({
    method,
    path,
    ifMatch,
    bodyHash: await sha(body),
    browser: identity.id,
    milliseconds,
    nonce,
    grantHash: await sha(config.grant.payload),
  });
  const proof = JSON.stringify({ grant: config.grant, milliseconds, nonce, proof: await signed(identity, text) });
  return base64(encoder.encode(proof));
}

async function headersFor(storage, config, { method, path, body, ifMatch }) {
  const headers = {};
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  if (ifMatch !== undefined) headers['If-Match'] = ifMatch;
  if (config.grant) headers['X-Divadi-Browser'] = await browserProof(storage, config, { method, path, ifMatch: ifMatch ?? '', body: body ?? '' });
  else headers.Authorization = `Bearer ${config.token}`;
  return headers;
}

function refusal(response) {
  response.body?.cancel().catch(() => {});
  if (response.status === 401) return new Error(texts.expired);
  if (response.status === 409) return new Error(texts.conflict);
  const error = new Error(failedStatus(response.status));
  error.status = response.status;
  return error;
}

// Answers the body's text, or its bytes with `raw`. `client`: the
// `controllers` a pause aborts, and `paused()`.
export async function cloudRequest(storage, config, path, { method = 'GET', body, ifMatch, limit = manifestMost, raw = false }, client) {
  const headers = await headersFor(storage, config, { method, path, body, ifMatch });
  const controller = new AbortController();
  client.controllers.add(controller);
  const timer = setTimeout(() => controller.abort(), requestTimeoutMs);
  try {
    let response;
    try {
      response = await fetch(makerOrigin + basePath + path, {
        method,
        headers,
        body,
        cache: 'no-store',
        credentials: 'omit',
        redirect: 'error',
        signal: controller.signal,
      });
    } catch {
      throw new Error(client.paused() ? texts.paused : texts.offline);
    }
    if (!response.ok) throw refusal(response);
    return await (raw ? boundedBytes : bounded)(response, limit);
  } finally {
    clearTimeout(timer);
    client.controllers.delete(controller);
  }
}
