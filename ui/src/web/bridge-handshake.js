// The handshake on a new bridge socket: the device's challenge, the
// browser's pairing or sign-in, the proof of the browser key for the grant
// the device offers, and the device's "ready" with the rights of that
// grant. Each step is checked; anything out of turn ends the attempt.

import { challengeFits, claimsFit, claimsOf, proofText, readFrame, texts } from './bridge-rules.js';
import { sha, signed } from './proof.js';

export const connectTimeoutMs = 10_000;

// Answers each message of the handshake; true once `ready(message, grant)`
// took the session over.
function handshakeSteps({ send, target, service, identity, hello, ready }) {
  let challenge = null;
  let grant = null;

  async function prove(message) {
    if (!challenge || grant) throw new Error(texts.unexpectedProve);
    const claims = claimsOf(message.grant);
    const fits = claimsFit(claims, { browser: identity.id, publicKey: identity.public_key, service, namespace: target.namespace, now: Date.now() });
    if (!fits) throw new Error(texts.notThisDevice);
    grant = message.grant;
    const text = proofText({ bridge: challenge.bridge, epoch: challenge.epoch, nonce: challenge.nonce, grantHash: await sha(grant.payload) });
    send({ proof: await signed(identity, text) });
  }

  async function accept(message) {
    if (!challenge || !grant || message.epoch !== challenge.epoch || message.service !== service) throw new Error(texts.unexpectedReady);
    const claims = claimsOf(grant);
    if (message.member !== claims.member || message.writable !== claims.writable) throw new Error(texts.rightsChanged);
    await ready(message, grant);
  }

  return async (message) => {
    if (message.type === 'challenge' && !challenge) {
      if (!challengeFits(message, target, service)) throw new Error(texts.identityWrong);
      challenge = message;
      send(hello());
      return false;
    }
    if (message.type === 'prove') return prove(message).then(() => false);
    if (message.type === 'ready') return accept(message).then(() => true);
    if (message.type === 'error') throw new Error(typeof message.error === 'string' ? message.error : texts.pairingRefused);
    throw new Error(texts.unexpectedProve);
  };
}

// Runs the handshake on `socket`; answers true once ready. `hello()`: the
// pairing or sign-in message; `failed(error)` hears why an attempt ended
// (before the rejection), `closed()` a socket closed after it was ready.
export function shakeHands(socket, { target, service, identity, hello, ready, failed, closed }) {
  return new Promise((resolve, reject) => {
    let done = false;
    const finish = (error) => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      if (!error) return resolve(true);
      try {
        socket.close();
      } catch {}
      failed(error);
      reject(error);
    };
    const timer = setTimeout(() => finish(new Error(texts.unreachable)), connectTimeoutMs);
    socket.onerror = () => finish(new Error(texts.socketError));
    socket.onclose = () => (done ? closed() : finish(new Error(texts.closed)));
    const send = (message) => socket.send(JSON.stringify(message));
    const step = handshakeSteps({ send, target, service, identity, hello, ready });
    let chain = Promise.resolve();
    socket.onmessage = (event) => {
      chain = chain
        .then(async () => {
          if (!done && (await step(readFrame(event.data)))) finish(null);
        })
        .catch((error) => finish(error));
    };
  });
}
