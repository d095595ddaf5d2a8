// What the bridge sessions of both modes share: the session's state, the
// failure that ends it, and requests matched to their replies by id, each
// given up after its time and never sent twice.

import { texts } from './bridge-rules.js';
import { randomId } from './random-id.js';
import { Signal } from './signal.js';

export class BridgeSession extends Signal {
  ready = false;
  epoch = null;
  sequence = 0;
  features = [];
  member = null;
  writable = false;
  notifications = false;
  target = null;
  error = '';
  busy = false;
  closed = false;
  suspended = false;
  connectVersion = 0;
  mirlBusy = false;

  #pending = new Map();

  status() {
    this.dispatchEvent({ type: 'status' });
  }

  get pendingRequests() {
    return this.#pending.size;
  }

  // Marks the session failed with `error`: nothing pending survives it.
  failed(error) {
    if (document.body) document.body.dataset.bandReady = 'no';
    this.features = [];
    this.ready = false;
    this.epoch = null;
    this.error = error;
    const pending = [...this.#pending.values()];
    this.#pending.clear();
    for (const entry of pending) {
      clearTimeout(entry.timer);
      entry.reject(new Error(texts.requestsCut));
    }
    this.status();
  }

  // Sends one request on `socket`; without a reply within `timeoutMs` it
  // fails with the no-reply text and `unanswered()` runs, and when it cannot
  // be sent, `unsent(error)` runs.
  send(socket, { path, body, context, id }, timeoutMs, { unanswered, unsent = () => {} }) {
    const requestId = id ?? randomId();
    this.sequence += 1;
    const message = { id: requestId, path, body, context, epoch: this.epoch, seq: this.sequence };
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        if (!this.#pending.delete(requestId)) return;
        reject(new Error(texts.noReply));
        unanswered();
      }, timeoutMs);
      this.#pending.set(requestId, { resolve, reject, timer });
      try {
        socket.send(JSON.stringify(message));
      } catch (error) {
        this.#pending.delete(requestId);
        clearTimeout(timer);
        reject(error);
        unsent(error);
      }
    });
  }

  // Settles the request a reply answers; false when none waits for it.
  settle(message) {
    const entry = this.#pending.get(message.id);
    if (!entry) return false;
    this.#pending.delete(message.id);
    clearTimeout(entry.timer);
    if (message.ok === true) entry.resolve(message.value);
    else entry.reject(new Error(typeof message.error === 'string' && message.error ? message.error : texts.refused));
    return true;
  }
}
