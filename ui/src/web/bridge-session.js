// What the bridge sessions of both modes share: the session's state, the
// failure that ends it, requests matched to their replies by id, each
// given up after its time and never sent twice, and the assistant's
// streamed answers.

import { mirlPaths, nextStreamFrame, texts } from './bridge-rules.js';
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
  #streams = new Map();

  status() {
    this.dispatchEvent({ type: 'status' });
  }

  get pendingRequests() {
    return this.#pending.size + this.#streams.size;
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
    for (const stream of [...this.#streams.values()]) stream.finish(new Error(texts.streamsCut));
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

  // Runs an assistant request whose answer comes as a stream of frames;
  // each event but the stream's own goes to `onEvent`. Answers the result.
  mirl(path, body = {}, onEvent = () => {}) {
    if (!this.ready || !this.features.includes('mirl-1')) return Promise.reject(new Error(texts.mirlNeedsUpdate));
    if (!mirlPaths.includes(path)) return Promise.reject(new Error(texts.mirlPathRefused));
    const id = randomId();
    return new Promise((resolve, reject) => {
      const stream = { last: 0, accepted: false, ended: false, result: undefined, error: null, onEvent, idle: null };
      const overall = setTimeout(() => stream.finish(new Error(texts.mirlTooLong)), path === 'mirl/turn' ? 200_000 : 35_000);
      stream.finish = (error, value) => {
        if (!this.#streams.delete(id)) return;
        clearTimeout(overall);
        clearTimeout(stream.idle);
        if (error) reject(error);
        else resolve(value);
      };
      stream.restartIdle = () => {
        clearTimeout(stream.idle);
        stream.idle = setTimeout(() => stream.finish(new Error(texts.mirlSilent)), 45_000);
      };
      this.#streams.set(id, stream);
      stream.restartIdle();
      this.request(path, body, null, id).then(
        (reply) => {
          if (reply?.accepted !== true || reply.stream !== id) return stream.finish(new Error(texts.mirlBadAccept));
          stream.accepted = true;
          if (stream.ended) stream.finish(stream.error, stream.result);
        },
        (error) => stream.finish(error),
      );
    });
  }

  // One "mirl" frame of the session (`text`: the frame as received).
  streamFrame(frame, text) {
    const stream = this.#streams.get(frame.stream);
    if (!stream || stream.ended) return;
    if (!nextStreamFrame(frame, text, stream.last)) return stream.finish(new Error(texts.mirlOrder));
    stream.last = frame.n;
    stream.restartIdle();
    const { event, data } = frame;
    if (event === 'result') stream.result = data;
    else if (event === 'error') stream.error = Object.assign(new Error(data.error || texts.mirlRefused), data);
    else if (event === 'failed') stream.finish(new Error(data.error || texts.mirlCut));
    else if (event === 'end') {
      stream.ended = true;
      if (stream.accepted) stream.finish(stream.error, stream.result);
    } else stream.onEvent({ event, data });
  }
}
