// One signed request to the maker's onboarding service: no cookies, no
// redirects, 20 s, and an answer of at most 256 KiB (by its length header
// or while it is read). Answers the parsed reply or throws the text to show.

import { sha, signed } from '../web/proof.js';
import { makerOrigin } from '../web/constants.js';
import { randomId } from '../web/random-id.js';
import { mostReplyBytes, proofText, requestTimeoutMs, servicePath, texts } from './enrollment-rules.js';

async function signedBody(identity, action, payload) {
  const milliseconds = Date.now();
  const nonce = randomId();
  const payloadHash = await sha(JSON.stringify(payload));
  const proof = await signed(identity, proofText({ action, browser: identity.id, milliseconds, nonce, payloadHash }));
  return { browser_id: identity.id, public_key: identity.public_key, milliseconds, nonce, payload, proof };
}

// The answer's text, refused once it grows past the limit.
async function limitedText(answer) {
  if (Number(answer.headers.get('Content-Length') ?? 0) > mostReplyBytes) {
    answer.body?.cancel().catch(() => {});
    throw new Error(texts.tooLarge);
  }
  if (!answer.body) return '';
  const reader = answer.body.getReader();
  const chunks = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.byteLength;
    if (size > mostReplyBytes) {
      reader.cancel().catch(() => {});
      throw new Error(texts.tooLarge);
    }
    chunks.push(value);
  }
  return new TextDecoder().decode(await new Blob(chunks).arrayBuffer());
}

export async function askService(identity, action, payload) {
  const body = JSON.stringify(await signedBody(identity, action, payload));
  let answer;
  try {
    answer = await fetch(`${makerOrigin}${servicePath}${action}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body,
      credentials: 'omit',
      cache: 'no-store',
      redirect: 'error',
      signal: AbortSignal.timeout(requestTimeoutMs),
    });
  } catch {
    throw new Error(texts.failed);
  }
  if (answer.status === 404) {
    answer.body?.cancel().catch(() => {});
    throw new Error(texts.missing);
  }
  let reply;
  try {
    reply = JSON.parse(await limitedText(answer));
  } catch (error) {
    throw new Error(error.message === texts.tooLarge ? texts.tooLarge : texts.unreadable);
  }
  if (!answer.ok || reply === null || typeof reply !== 'object') {
    throw new Error(typeof reply?.error === 'string' && reply.error ? reply.error : texts.failed);
  }
  return reply;
}
