// The browser's side of the secure WebSocket session with a band device's
// bridge: pairing with a one-time code or signing in with the stored grant
// by proving the browser key, the band's endpoints, and ordered requests
// that are never repeated on their own. Events: "status" on every change of
// state, "changed" when the device's library changed.

import { endpoint, keptFeaturesOf, readFrame, texts } from './bridge-rules.js';
import { createDirectoryLookup, discoverEndpoints } from './bridge-directory.js';
import { storeEndpoints, storedEndpoints } from './bridge-endpoints.js';
import { shakeHands } from './bridge-handshake.js';
import { connectFirst, connectOther } from './bridge-retry.js';
import { BridgeSession } from './bridge-session.js';
import { probe, socketAddress } from './bridge-socket.js';

export const requestTimeoutMs = 12_000;
export const alternativeSpacingMs = 10_000;

export { sha } from './proof.js';

export class Bridge extends BridgeSession {
  token = null;
  searching = false;
  acceptedGrant = null;

  #storage;
  #service;
  #name;
  #socket = null;
  #lastAlternative = 0;
  #directory = createDirectoryLookup((signal) => discoverEndpoints(this.#storage, this.recordKey, this.#service, signal));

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
    const hello = () =>
      pair
        ? { type: 'pair', token: this.token, browser: identity.id, public_key: identity.public_key, name: [...String(this.#name() ?? '')].slice(0, 40).join('') }
        : { type: 'auth', grant: record?.grant ?? null };
    return shakeHands(socket, {
      target,
      service: this.#service,
      identity,
      hello,
      ready: (message, grant) => this.#ready(socket, { message, grant, target, expectedGrant, current }),
      failed: (error) => {
        if (!current()) return;
        this.#socket = null;
        this.failed(error.message);
      },
      closed: () => {
        if (this.#socket !== socket) return;
        this.#socket = null;
        this.failed(texts.notConnected);
      },
    });
  }

  // Takes the session over from a handshake the device accepted.
  async #ready(socket, { message, grant, target, expectedGrant, current }) {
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
    this.discoverOnline();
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
    await storeEndpoints(this.#storage, this.recordKey, this.#service, { candidates, target, grant, expected });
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

  probe(target) {
    return probe(target, this.#service);
  }

  #storedEndpoints() {
    return storedEndpoints(this.#storage, this.recordKey, this.#service);
  }

  // Asks the maker's service, at most once a minute, for the band's bridge
  // endpoints and merges them into the stored record. Failures are ignored.
  discoverOnline() {
    this.#directory.start();
  }

  // Finds a reachable stored endpoint and connects to it.
  async reconnect() {
    if (this.closed || this.suspended) return false;
    this.discoverOnline();
    if (this.busy || this.ready || this.searching) return false;
    this.searching = true;
    this.status();
    try {
      return await connectFirst(this, await this.#storedEndpoints());
    } finally {
      this.searching = false;
      this.status();
    }
  }

  // Tries another device of the band; answers whether one became ready.
  async tryAlternative() {
    const now = Date.now();
    if (this.#service !== 'setlist' || this.closed || this.suspended || this.busy || this.mirlBusy) return false;
    if (this.pendingRequests > 0 || now - this.#lastAlternative < alternativeSpacingMs) return false;
    this.#lastAlternative = now;
    const old = this.target;
    const others = (await this.#storedEndpoints()).filter((entry) => entry.id !== old?.id);
    return connectOther(this, others, old);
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
    this.#directory.abort();
    this.#closeSocket();
    this.failed(texts.asleep);
  }
}
