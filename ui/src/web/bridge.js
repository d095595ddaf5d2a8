// The browser's side of the secure WebSocket session with a band device's
// bridge: pairing with a one-time code or signing in with the stored grant
// by proving the browser key, the band's endpoints, and ordered requests
// that are never repeated on their own. Events: "status" on every change of
// state, "changed" when the device's library changed.

import {
  challengeFits,
  directoryEndpoints,
  directoryProofText,
  withFound,
  claimsFit,
  claimsOf,
  endpoint,
  keptFeaturesOf,
  mergedEndpoints,
  proofText,
  readFrame,
  texts,
} from './bridge-rules.js';
import { BridgeSession } from './bridge-session.js';
import { sha, signed } from './proof.js';
import { grantRequest } from './grant-request.js';

export const connectTimeoutMs = 10_000;
export const probeTimeoutMs = 1_800;
export const requestTimeoutMs = 12_000;
export const probeGroup = 8;
export const alternativeSpacingMs = 10_000;
export const discoverySpacingMs = 60_000;
export const directoryTimeoutMs = 4_000;

export { sha } from './proof.js';

function socketAddress(target, path = '/v1/ws') {
  return `wss://${target.host}:${target.port}${path}`;
}

export class Bridge extends BridgeSession {
  token = null;
  searching = false;
  acceptedGrant = null;

  #storage;
  #service;
  #name;
  #socket = null;
  #lastAlternative = 0;
  #lastDiscovery = -Infinity;
  #discovery = null;

  constructor(storage, service, { name = () => document.title } = {}) {
    super();
    this.#storage = storage;
    this.#service = service;
    this.#name = name;
    const recheck = () => this.#recheckAccess();
    window.addEventListener('divadi-access-changed', recheck);
    window.addEventListener('storage', (event) => {
      if (event.key === `divadi-access-${service}`) recheck();
    });
  }

  get service() {
    return this.#service;
  }

  get recordKey() {
    return `bridge-${this.#service}`;
  }

  async #storedGrantPayload() {
    return (await this.#storage.get(this.recordKey))?.grant?.payload ?? null;
  }

  async #recheckAccess() {
    if (this.acceptedGrant === null) return;
    if ((await this.#storedGrantPayload()) === this.acceptedGrant) return;
    this.#closeSocket();
    this.failed(texts.renewedElsewhere);
  }

  #closeSocket() {
    const socket = this.#socket;
    this.#socket = null;
    try {
      socket?.close();
    } catch {}
  }

  failed(error) {
    this.acceptedGrant = null;
    super.failed(error);
  }

  // Connects to `target`, pairing with the kept token when `pair`.
  async connect(target, pair = false) {
    if (this.suspended || this.closed) throw new Error(texts.paused);
    if (this.busy) throw new Error(texts.stillPairing);
    const attempt = ++this.connectVersion;
    this.busy = true;
    this.error = '';
    this.status();
    try {
      return await this.#attempt(target, pair, attempt);
    } finally {
      if (attempt === this.connectVersion) {
        this.busy = false;
        this.status();
      }
    }
  }

  async #attempt(target, pair, attempt) {
    const identity = await this.#storage.identity();
    const record = await this.#storage.get(this.recordKey);
    if (!pair && record && (target.root !== record.root || target.namespace !== record.namespace)) {
      throw new Error(texts.otherBand);
    }
    const expectedGrant = record?.grant?.payload ?? null;
    this.#closeSocket();
    this.failed(texts.connecting);
    const socket = new WebSocket(socketAddress(target));
    this.#socket = socket;
    const current = () => attempt === this.connectVersion && this.#socket === socket;
    return new Promise((resolve, reject) => {
      let challenge = null;
      let grant = null;
      let done = false;
      const finish = (error) => {
        if (done) return;
        done = true;
        clearTimeout(timer);
        if (!error) return resolve(true);
        try {
          socket.close();
        } catch {}
        if (current()) {
          this.#socket = null;
          this.failed(error.message);
        }
        reject(error);
      };
      const timer = setTimeout(() => finish(new Error(texts.unreachable)), connectTimeoutMs);
      socket.onerror = () => finish(new Error(texts.socketError));
      socket.onclose = () => {
        if (!done) return finish(new Error(texts.closed));
        if (this.#socket === socket) {
          this.#socket = null;
          this.failed(texts.notConnected);
        }
      };
      const send = (message) => socket.send(JSON.stringify(message));
      const handshake = async (message) => {
        if (message.type === 'challenge' && !challenge) {
          if (!challengeFits(message, target, this.#service)) throw new Error(texts.identityWrong);
          challenge = message;
          if (pair) {
            send({ type: 'pair', token: this.token, browser: identity.id, public_key: identity.public_key, name: [...String(this.#name() ?? '')].slice(0, 40).join('') });
          } else {
            send({ type: 'auth', grant: record?.grant ?? null });
          }
          return;
        }
        if (message.type === 'prove') {
          if (!challenge || grant) throw new Error(texts.unexpectedProve);
          const claims = claimsOf(message.grant);
          const fits = claimsFit(claims, {
            browser: identity.id,
            publicKey: identity.public_key,
            service: this.#service,
            namespace: target.namespace,
            now: Date.now(),
          });
          if (!fits) throw new Error(texts.notThisDevice);
          grant = message.grant;
          const text = proofText({ bridge: challenge.bridge, epoch: challenge.epoch, nonce: challenge.nonce, grantHash: await sha(grant.payload) });
          send({ proof: await signed(identity, text) });
          return;
        }
        if (message.type === 'ready') {
          if (!challenge || !grant || message.epoch !== challenge.epoch || message.service !== this.#service) {
            throw new Error(texts.unexpectedReady);
          }
          const claims = claimsOf(grant);
          if (message.member !== claims.member || message.writable !== claims.writable) throw new Error(texts.rightsChanged);
          await this.remember(message.endpoints, target, grant, expectedGrant);
          if (!current() || socket.readyState !== WebSocket.OPEN) throw new Error(texts.closedMeanwhile);
          Object.assign(this, {
            acceptedGrant: grant.payload,
            target,
            token: null,
            sequence: 0,
            epoch: message.epoch,
            member: message.member,
            writable: message.writable === true,
            ready: true,
            notifications: message.notifications === true,
            features: keptFeaturesOf(message.features),
            error: '',
          });
          if (document.body) document.body.dataset.bandReady = 'yes';
          socket.onmessage = (event) => this.#afterReady(socket, event);
          this.status();
          finish(null);
          this.discoverOnline();
          return;
        }
        if (message.type === 'error') throw new Error(typeof message.error === 'string' ? message.error : texts.pairingRefused);
        throw new Error(texts.unexpectedProve);
      };
      let chain = Promise.resolve();
      socket.onmessage = (event) => {
        chain = chain.then(() => (done ? null : handshake(readFrame(event.data)))).catch((error) => finish(error));
      };
    });
  }

  #afterReady(socket, event) {
    let message;
    try {
      message = readFrame(event.data);
    } catch (error) {
      this.#closeSocket();
      if (this.#socket === null) this.failed(error.message);
      return;
    }
    if (message.type === 'changed') {
      if (message.epoch === this.epoch && !this.suspended) this.dispatchEvent({ type: 'changed' });
      return;
    }
    if (message.type === 'mirl') {
      this.streamFrame(message, event.data);
      return;
    }
    if (message.type === 'reply') {
      if (Array.isArray(message.endpoints)) this.remember(message.endpoints, this.target).catch(() => {});
      this.settle(message);
      return;
    }
    if (message.type === 'error') {
      this.#closeSocket();
      this.failed(typeof message.error === 'string' ? message.error : texts.pairingRefused);
    }
  }

  // Stores the band's endpoints with `target` first, re-checking that the
  // stored grant is still the one this answer was for.
  async remember(candidates, target, grant = null, expected = this.acceptedGrant) {
    await this.#storage.update(this.recordKey, (old) => {
      if ((old?.grant?.payload ?? null) !== expected) throw new Error(texts.otherWindow);
      if (old && (old.root !== target.root || old.namespace !== target.namespace) && !grant) return old;
      const sameBand = old && old.root === target.root && old.namespace === target.namespace;
      const endpoints = mergedEndpoints(target, candidates, sameBand ? old.endpoints : [], this.#service);
      return { grant: grant ?? old?.grant ?? null, root: target.root, namespace: target.namespace, endpoints };
    });
  }

  // Sends one request; answers the device's value. Never sent twice.
  async request(path, body = {}, context = null, id = null) {
    if (this.acceptedGrant !== null && (await this.#storedGrantPayload()) !== this.acceptedGrant) {
      this.#closeSocket();
      this.failed(texts.accessRenewed);
      throw new Error(texts.sessionLapsed);
    }
    const socket = this.#socket;
    if (!this.ready || this.suspended || !socket || socket.readyState !== WebSocket.OPEN) throw new Error(texts.offline);
    return this.send(socket, { path, body, context, id }, requestTimeoutMs, {
      unanswered: () => {
        if (this.#socket !== socket) return;
        this.#closeSocket();
        this.failed(texts.noReply);
      },
    });
  }

  // Whether `target` answers with its own challenge within the probe time.
  probe(target) {
    return new Promise((resolve) => {
      let socket;
      try {
        socket = new WebSocket(socketAddress(target));
      } catch {
        return resolve(false);
      }
      const done = (reachable) => {
        clearTimeout(timer);
        try {
          socket.close();
        } catch {}
        resolve(reachable);
      };
      const timer = setTimeout(() => done(false), probeTimeoutMs);
      socket.onerror = () => done(false);
      socket.onclose = () => done(false);
      socket.onmessage = (event) => {
        try {
          const message = readFrame(event.data);
          done(message.type === 'challenge' && challengeFits(message, target, this.#service));
        } catch {
          done(false);
        }
      };
    });
  }

  async #storedEndpoints() {
    const record = await this.#storage.get(this.recordKey);
    if (!record?.grant) return [];
    const valid = [];
    for (const entry of (record.endpoints || []).slice(0, 64)) {
      try {
        const checked = endpoint(entry, this.#service);
        if (checked.root === record.root && checked.namespace === record.namespace) valid.push(checked);
      } catch {}
    }
    return valid;
  }

  // Asks the maker's service, at most once a minute, for the band's bridge
  // endpoints and merges them into the stored record. Failures are ignored.
  discoverOnline() {
    const now = Date.now();
    if (this.#discovery || now - this.#lastDiscovery < discoverySpacingMs) return;
    this.#lastDiscovery = now;
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), directoryTimeoutMs);
    this.#discovery = { abort };
    this.#discover(abort.signal)
      .catch(() => {})
      .finally(() => {
        clearTimeout(timer);
        this.#discovery = null;
      });
  }

  async #discover(signal) {
    const record = await this.#storage.get(this.recordKey);
    if (!record?.grant) return;
    const identity = await this.#storage.identity();
    const answer = await grantRequest('/api/bandapp/v1/browser/directory', {
      identity,
      grant: record.grant,
      proofText: (signature) => directoryProofText({ service: this.#service, browser: identity.id, ...signature }),
      signal,
    });
    const reply = await answer.text();
    if (!answer.ok || reply.length > 40_000) return;
    const found = directoryEndpoints(JSON.parse(reply), record, this.#service);
    if (!found) return;
    let merged = null;
    await this.#storage.update(this.recordKey, (old) => {
      const same = old?.root === record.root && old?.namespace === record.namespace && old?.grant?.payload === record.grant.payload;
      if (!same) return old;
      merged = withFound(old.endpoints, found);
      return { ...old, endpoints: merged };
    });
    if (!merged) return;
    await this.#storage.update(`web-password-${this.#service}`, (old) =>
      old && old.root === record.root && old.namespace === record.namespace ? { ...old, endpoints: merged } : old,
    );
    window.dispatchEvent(new Event('divadi-endpoints-changed'));
  }

  // Finds a reachable stored endpoint and connects to it.
  async reconnect() {
    if (this.closed || this.suspended) return false;
    this.discoverOnline();
    if (this.busy || this.ready || this.searching) return false;
    this.searching = true;
    this.status();
    try {
      return await this.#connectFirst(await this.#storedEndpoints());
    } finally {
      this.searching = false;
      this.status();
    }
  }

  async #connectFirst(candidates) {
    for (let at = 0; at < candidates.length; at += probeGroup) {
      const group = candidates.slice(at, at + probeGroup);
      const reachable = await Promise.all(group.map((target) => this.probe(target)));
      for (const [i, target] of group.entries()) {
        if (!reachable[i] || this.closed || this.suspended) continue;
        try {
          if (await this.connect(target)) return true;
        } catch {}
      }
    }
    return false;
  }

  // Tries another device of the band; answers whether one became ready.
  async tryAlternative() {
    const now = Date.now();
    if (this.#service !== 'setlist' || this.closed || this.suspended || this.busy || this.mirlBusy) return false;
    if (this.pendingRequests > 0 || now - this.#lastAlternative < alternativeSpacingMs) return false;
    this.#lastAlternative = now;
    const old = this.target;
    const others = (await this.#storedEndpoints()).filter((entry) => entry.id !== old?.id);
    for (const target of others) {
      try {
        if (await this.connect(target)) return true;
      } catch {}
    }
    if (old) await this.connect(old).catch(() => {});
    return false;
  }

  async pair(data) {
    if (this.busy) throw new Error(texts.pairingBusy);
    const target = endpoint(data, this.#service);
    this.closed = false;
    this.token = data.token;
    return this.connect(target, true);
  }

  // Lets a disconnected bridge connect again, with whatever grant is stored
  // by then (an enrolment's new one).
  activate() {
    this.closed = false;
    this.token = null;
  }

  disconnect() {
    this.closed = true;
    this.#closeSocket();
    this.failed(texts.disconnected);
  }

  suspend(flag) {
    this.suspended = !!flag;
    if (!flag) return;
    this.#discovery?.abort.abort();
    this.#closeSocket();
    this.failed(texts.asleep);
  }
}
