// The bridge session of local mode: a plain WebSocket to the device that
// served the page, authenticated by the session cookie of the local ticket.
// It keeps the interface of Bridge; a connect that fails waits longer each
// time before the next (1 s doubling up to 30 s).

import { isUuid, readFrame } from './bridge-rules.js';
import { BridgeSession } from './bridge-session.js';
import { localBrowserProtocol } from './constants.js';
import { localSessionRevision, readLocalStatus } from './local-access.js';
import { keptLocalFeatures, localTarget, retryDelay, texts } from './local-rules.js';

export class LocalBridge extends BridgeSession {
  authenticated = false;
  sessionRevision = null;
  retryAt = 0;
  failures = 0;

  #service;
  #status;
  #socketFor;
  #connectTimeout;
  #requestTimeout;
  #socket = null;
  #abort = null;

  constructor(_storage, service = 'mix', options = {}) {
    super();
    if (service !== 'mix' && service !== 'setlist') throw new Error(texts.unknownApp);
    this.#service = service;
    this.#status = options.status ?? readLocalStatus;
    this.#socketFor = options.socket ?? ((address) => new WebSocket(address));
    this.#connectTimeout = options.connectTimeout ?? 7_000;
    this.#requestTimeout = options.requestTimeout ?? 12_000;
    const renewed = () => {
      this.retryAt = 0;
      this.invalidate(texts.renewed);
    };
    window.addEventListener('divadi-local-session', renewed);
    window.addEventListener('storage', (event) => {
      if (event.key === 'divadi-local-session') renewed();
    });
    window.addEventListener('pagehide', () => this.suspend(true));
    window.addEventListener('pageshow', () => {
      this.suspend(false);
      if (!window.DivadiActivity?.sleeping) this.reconnect().catch(() => {});
    });
  }

  invalidate(error) {
    this.connectVersion += 1;
    this.#abort?.();
    const socket = this.#socket;
    this.#socket = null;
    try {
      socket?.close();
    } catch {}
    this.authenticated = false;
    this.member = null;
    this.writable = false;
    this.notifications = false;
    this.failed(error);
  }

  async reconnect() {
    if (this.closed || this.suspended || this.ready || this.busy || Date.now() < this.retryAt) return false;
    try {
      await this.connect();
      this.failures = 0;
      this.retryAt = 0;
      return true;
    } catch (error) {
      this.failures += 1;
      this.retryAt = Date.now() + retryDelay(this.failures);
      if (!this.closed && !this.suspended) this.error = error.message;
      this.status();
      return false;
    }
  }

  async connect() {
    if (this.closed || this.suspended) throw new Error(texts.paused);
    if (this.busy) throw new Error(texts.connecting);
    const attempt = ++this.connectVersion;
    this.busy = true;
    this.error = '';
    this.status();
    try {
      const status = await this.#status();
      if (attempt !== this.connectVersion) throw new Error(texts.stale);
      const target = localTarget(status, this.#service, location);
      return await this.#open(target, status, attempt);
    } finally {
      if (attempt === this.connectVersion) this.busy = false;
      this.status();
    }
  }

  #open(target, status, attempt) {
    const revision = localSessionRevision();
    const socket = this.#socketFor(`ws://${location.host}/local/ws`);
    this.#socket = socket;
    return new Promise((resolve, reject) => {
      let challenge = null;
      let done = false;
      const finish = (error) => {
        if (done) return;
        done = true;
        clearTimeout(timer);
        this.#abort = null;
        if (!error) return resolve(true);
        if (this.#socket === socket) this.invalidate(error.message);
        reject(error);
      };
      this.#abort = () => finish(new Error(texts.stale));
      const timer = setTimeout(() => finish(new Error(texts.noAnswer)), this.#connectTimeout);
      socket.onerror = () => finish(new Error(texts.unreachable));
      socket.onclose = () => {
        if (!done) return finish(new Error(texts.cut));
        if (this.#socket === socket) this.invalidate(texts.cut);
      };
      socket.onmessage = (event) => {
        let message;
        try {
          message = readFrame(event.data, { tooLarge: texts.frameTooLarge, invalid: texts.unexpected });
        } catch (error) {
          return done ? this.invalidate(error.message) : finish(error);
        }
        if (done) return this.#afterReady(message, event.data);
        if (message.type === 'challenge' && !challenge) {
          const fits =
            message.protocol === localBrowserProtocol &&
            message.bridge === target.id &&
            message.root === target.root &&
            message.namespace === target.namespace &&
            message.service === this.#service &&
            isUuid(message.epoch);
          if (!fits) return finish(new Error(texts.identityWrong));
          challenge = message;
          socket.send(JSON.stringify({ type: 'auth-local' }));
          return;
        }
        if (message.type === 'ready' && challenge) {
          const fits =
            message.epoch === challenge.epoch &&
            message.service === this.#service &&
            message.bridge === target.id &&
            message.root === target.root &&
            message.namespace === target.namespace &&
            message.member === status.member &&
            message.writable === status.writable &&
            localSessionRevision() === revision;
          if (!fits || attempt !== this.connectVersion) return finish(new Error(texts.accessChanged));
          Object.assign(this, {
            target,
            sessionRevision: revision,
            epoch: message.epoch,
            sequence: 0,
            member: message.member,
            writable: message.writable,
            authenticated: true,
            features: keptLocalFeatures.filter((name) => (message.features || []).includes(name)),
            notifications: message.notifications === true,
            ready: true,
            error: '',
          });
          if (document.body) document.body.dataset.bandReady = 'yes';
          this.status();
          return finish(null);
        }
        finish(new Error(texts.unexpected));
      };
    });
  }

  #afterReady(message, text) {
    if (message.type === 'changed') {
      if (message.epoch === this.epoch && !this.suspended) this.dispatchEvent({ type: 'changed' });
    } else if (message.type === 'mirl') {
      if (message.epoch !== undefined && message.epoch !== this.epoch) return this.invalidate(texts.mirlChanged);
      this.streamFrame(message, text);
    } else if (message.type === 'reply') {
      if (message.epoch !== undefined && message.epoch !== this.epoch) return this.invalidate(texts.otherConnection);
      this.settle(message);
    } else if (message.type === 'error') {
      this.invalidate(typeof message.error === 'string' && message.error ? message.error : texts.accessRefused);
    }
  }

  async request(path, body = {}, context = null, id = null) {
    if (this.ready && localSessionRevision() !== this.sessionRevision) {
      this.invalidate(texts.otherWindow);
      throw new Error(texts.lapsed);
    }
    const socket = this.#socket;
    if (!this.ready || this.suspended || !socket || socket.readyState !== WebSocket.OPEN) throw new Error(texts.offline);
    return this.send(socket, { path, body, context, id }, this.#requestTimeout, {
      unanswered: () => this.invalidate(texts.unconfirmed),
      unsent: (error) => this.invalidate(error.message),
    });
  }

  pair() {
    return Promise.reject(new Error(texts.needsLogin));
  }

  discoverOnline() {}

  async tryAlternative() {
    return false;
  }

  suspend(flag) {
    this.suspended = !!flag;
    if (flag) this.invalidate(texts.pagePaused);
    else this.retryAt = 0;
  }

  disconnect() {
    this.closed = true;
    this.invalidate(texts.closedOnPurpose);
  }
}

// The assistant's cross-app object in local mode.
export function localCross(bridge) {
  return {
    identity: () => JSON.stringify([bridge.ready, bridge.target?.root ?? null, bridge.target?.namespace ?? null, bridge.target?.id ?? null, bridge.epoch, bridge.member]),
    request: (target, body) => {
      if (target !== 'mixlane') return Promise.reject(new Error(texts.crossUnavailable));
      return bridge.request('assistant/tool', body);
    },
  };
}
