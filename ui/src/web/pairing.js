// The staged flow from a scanned or opened pairing code to a ready band
// session with the library in this browser. The code waits as a pending
// record, so a reload or another window carries on where this one stopped;
// only the window whose compare-and-set empties that record shows "ready".
// A run started before the last `start` or `cancel` changes nothing more.
// Event: "status".

import { messageOf } from '../lib/dom.js';
import { generationOf } from './storage-rules.js';
import { enrolled, failureStage, pendingExpiry, pendingKey, texts } from './pairing-rules.js';
import { Signal } from './signal.js';

export { texts } from './pairing-rules.js';

export class PairingFlow extends Signal {
  stage = 'idle';
  message = '';
  busy = false;
  version = 0;
  data = null;
  error = '';

  #storage;
  #bridge;
  #connected;

  // `connected()` answers true once the library has been exchanged.
  constructor(storage, bridge, connected) {
    super();
    this.#storage = storage;
    this.#bridge = bridge;
    this.#connected = connected;
  }

  #announce() {
    this.dispatchEvent({ type: 'status' });
  }

  #enter(stage, message) {
    this.stage = stage;
    this.message = message;
    this.#announce();
  }

  async start(data) {
    if (this.busy) throw new Error(texts.stillBusy);
    this.version += 1;
    await this.#storage.update(pendingKey, () => ({ data, expires: pendingExpiry(Date.now(), data) }));
    if (!(await this.#storage.get('web-follow'))) await this.#storage.cas('web-follow', 0, { enabled: true });
    return this.resume();
  }

  async resume() {
    const pending = await this.#storage.get(pendingKey);
    if (!pending?.data) return false;
    this.data = pending.data;
    if (this.busy) return true;
    const version = this.version;
    const stale = () => version !== this.version;
    this.busy = true;
    try {
      await this.#run(pending, stale);
    } catch (error) {
      if (!stale()) {
        this.error = messageOf(error);
        const stage = failureStage(this.error);
        this.#enter(stage, stage === 'storage' ? this.error : texts.help);
      }
    } finally {
      this.busy = false;
      this.#announce();
    }
    return true;
  }

  // Brings the pending code to a ready session; returns early (without a
  // stage change) once `stale()`.
  async #run(pending, stale) {
    const storage = this.#storage;
    const bridge = this.#bridge;
    const { data } = pending;
    this.#enter('connecting', texts.opening);
    const [record, identity] = await Promise.all([storage.get(bridge.recordKey), storage.identity()]);
    if (stale()) return;
    bridge.closed = false;
    const isEnrolled = enrolled(record, data, identity, Date.now());
    if (isEnrolled && !bridge.ready) {
      this.#enter('connecting', texts.searching);
      await bridge.reconnect();
      if (stale()) return;
    }
    const matching = bridge.ready && bridge.target?.root === data.root && bridge.target?.namespace === data.namespace;
    if (!matching) {
      if (isEnrolled) return this.#enter('offline', texts.offline);
      if (pending.expires <= Date.now()) return this.#enter('expired', texts.expired);
      this.#enter('connecting', texts.connecting);
      const paired = await bridge.pair(data);
      if (stale()) return;
      if (!paired) throw new Error(bridge.error || texts.help);
    }
    this.#enter('library', texts.library);
    if (!(await this.#connected()) || stale()) return;
    const emptied = await storage.cas(pendingKey, generationOf(pending), {});
    if (!emptied || stale()) return;
    const follow = await storage.get('web-follow');
    if (stale()) return;
    this.data = null;
    this.#enter('ready', follow?.enabled === false ? texts.readyAlone : texts.readyFollowing);
  }

  async cancel() {
    this.version += 1;
    this.#bridge.disconnect();
    await this.#storage.update(pendingKey, () => ({}));
    this.data = null;
    this.error = '';
    this.#enter('idle', texts.cancelled);
  }
}
