// Moves a page of the maker's site to a band device's local page once such
// a device answers on the LAN and proves with its signature that it is the
// one the stored access names. At most one attempt per 30 s per tab.

import { localDestinations } from './access-rules.js';
import { verifyLocalDiscovery } from './local-discovery.js';
import { randomId } from './random-id.js';

export const attemptSpacingMs = 30_000;
export const tickSpacingMs = 5_000;
export const batchSize = 4;

// GET /local/discover on the destination's origin; true when it answers
// with a valid signed discovery for a fresh nonce.
export async function probeLocalSetlist(destination, { signal, timeout = 1_600, service = 'setlist' } = {}) {
  const nonce = randomId();
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), timeout);
  signal?.addEventListener('abort', () => abort.abort(), { once: true });
  try {
    const address = new URL('/local/discover', destination.url);
    address.searchParams.set('nonce', nonce);
    const answer = await fetch(address, {
      mode: 'cors',
      credentials: 'omit',
      cache: 'no-store',
      redirect: 'error',
      signal: abort.signal,
      targetAddressSpace: 'local',
    });
    if (!answer.ok || !answer.headers.get('content-length')) return false;
    const text = await answer.text();
    if (text.length > 2_500) return false;
    return await verifyLocalDiscovery(JSON.parse(text), destination, nonce, Date.now(), service);
  } catch {
    return false;
  } finally {
    clearTimeout(timer);
  }
}

export class AutoFollow {
  #o;
  #running = false;
  #stopped = false;
  #moving = false;
  #timer = null;
  #batch = null;
  #cursor = 0;

  // Options: storage, service, navigate(url), probe(destination, {signal}),
  // connected(), visible(), session (sessionStorage), now(), onStatus(state, destination).
  constructor(options) {
    this.#o = { service: 'setlist', probe: probeLocalSetlist, now: Date.now, onStatus: () => {}, ...options };
  }

  get #markerKey() {
    return this.#o.service === 'mix' ? 'divadi-auto-mix-attempt' : 'divadi-auto-follow-attempt';
  }

  async #permitted() {
    if (this.#o.service !== 'setlist') return true;
    return (await this.#o.storage.get('web-follow'))?.enabled !== false;
  }

  #recentAttempt() {
    try {
      const marker = JSON.parse(this.#o.session.getItem(this.#markerKey) || 'null');
      return !!marker && this.#o.now() - marker.at < attemptSpacingMs;
    } catch {
      return false;
    }
  }

  async #destinations() {
    const record = await this.#o.storage.get(`web-password-${this.#o.service}`);
    const last = (await this.#o.storage.get(`web-local-${this.#o.service}`))?.id;
    const list = localDestinations(record, this.#o.service, this.#o.now()).filter((entry) => /^[0-9a-f]{64}$/.test(entry.public_key_hash ?? ''));
    list.sort((a, b) => Number(b.id === last) - Number(a.id === last));
    return { record, list };
  }

  #blocked() {
    return this.#stopped || this.#moving || !this.#o.visible() || this.#o.connected();
  }

  // One round; answers true when it navigates.
  async tick() {
    if (this.#running || this.#blocked()) return false;
    this.#running = true;
    try {
      if (!(await this.#permitted()) || this.#recentAttempt()) return false;
      const { record, list } = await this.#destinations();
      if (!record?.local_ticket) return false;
      if (list.length === 0) {
        this.#o.onStatus('offline');
        return false;
      }
      this.#o.onStatus('searching');
      const batch = Array.from({ length: Math.min(batchSize, list.length) }, (_, i) => list[(this.#cursor + i) % list.length]);
      this.#cursor = (this.#cursor + batch.length) % list.length;
      const abort = new AbortController();
      this.#batch = abort;
      const reachable = await Promise.all(batch.map((entry) => this.#o.probe(entry, { signal: abort.signal, service: this.#o.service })));
      if (abort.signal.aborted || this.#blocked() || !(await this.#permitted())) return false;
      const now = await this.#o.storage.get(`web-password-${this.#o.service}`);
      if (now?.root !== record.root || now?.namespace !== record.namespace || now?.local_ticket?.payload !== record.local_ticket.payload) return false;
      const found = batch.find((_, i) => reachable[i]);
      if (!found) {
        this.#o.onStatus('offline');
        return false;
      }
      this.#moving = true;
      await this.#o.storage.update(`web-local-${this.#o.service}`, () => ({ id: found.id }));
      this.#o.session.setItem(this.#markerKey, JSON.stringify({ at: this.#o.now(), id: found.id }));
      this.#o.onStatus('connecting', found);
      this.#o.navigate(found.url);
      return true;
    } finally {
      this.#batch = null;
      this.#running = false;
    }
  }

  wake() {
    clearTimeout(this.#timer);
    this.#batch?.abort();
    if (this.#stopped) return;
    const again = () => {
      if (!this.#stopped) this.#timer = setTimeout(() => this.wake(), tickSpacingMs);
    };
    this.tick().catch(() => false).then(again);
  }

  start() {
    this.#stopped = false;
    this.wake();
  }

  stop() {
    this.#stopped = true;
    clearTimeout(this.#timer);
    this.#batch?.abort();
  }
}
