// The browser's client of the maker's online library: it imports the
// snapshots the band's devices keep online (only after their size, hash and
// the core's store check), uploads this browser's own snapshot with
// If-Match when its link may write, and fetches the band agenda. It signs
// every request with the browser key under the grant of the band password
// login, or sends a device code's token (read-only). Every request and every
// write of its result passes the gate first, so a link changed during a sync
// fails the sync instead of writing stale results. Event: "status".

import { messageOf } from '../lib/dom.js';
import { sha } from './proof.js';
import { agendaFailure, agendaMost, agendaSpacingMs, checkAgenda, checkManifest, pairingLeader, smallMost, texts, tokenOfCode } from './cloud-rules.js';
import { importChanged } from './cloud-import.js';
import { currentLink, linked, sameLink } from './cloud-link.js';
import { cloudRequest } from './cloud-request.js';
import { Signal } from './signal.js';

export { bounded, onlineFragment } from './cloud-rules.js';

export class Cloud extends Signal {
  busy = false;
  paused = false;
  error = '';
  warning = '';
  name = '';
  lastSuccess = 0;
  digest = '';

  #storage;
  #library;
  #Core;
  #config = { generation: 0 };
  #controllers = new Set();
  #agendaCheckedAt = -Infinity;
  #agendaError = '';
  // The library's digest as this round's last change left it (null: no
  // change).
  #roundDigest = null;

  constructor(storage, library, Core) {
    super();
    this.#storage = storage;
    this.#library = library;
    this.#Core = Core;
  }

  async configuration() {
    this.#config = await currentLink(this.#storage);
    return this.#config;
  }

  status() {
    const config = this.#config;
    return {
      configured: !!(config.token || config.grant),
      enabled: config.enabled === true,
      read_only: config.read_only === true,
      generation: config.generation ?? 0,
      busy: this.busy,
      error: this.error,
      warning: this.warning,
      last_success: this.lastSuccess,
      name: this.name,
      digest: this.digest,
    };
  }

  // With the link and the library's digest read again; `digest`, when
  // known, spares reading a library of megabytes back for it.
  async #announce(digest = null) {
    try {
      await this.configuration();
      this.digest = digest ?? (await this.#library.digest());
    } catch {}
    this.dispatchEvent(new Event('status'));
  }

  async configure(path, body = {}) {
    let change = null;
    if (path === 'cloud/connect') {
      const token = tokenOfCode(String(body?.code ?? '').trim());
      if (token === null) throw new Error(texts.codeIncomplete);
      change = () => ({ token, enabled: true, seen: {}, leader: null });
    } else if (path === 'cloud/forget') {
      change = () => ({ enabled: false });
    } else if (path === 'cloud/settings') {
      change = (old) => ({ ...(old || {}), enabled: body?.enabled === true });
    } else if (path !== 'cloud/refresh') {
      throw new Error(texts.unknownFunction);
    }
    if (change) await this.#storage.update('cloud', change);
    this.error = '';
    this.lastSuccess = 0;
    await this.#announce();
    this.sync();
  }

  suspend(flag) {
    this.paused = !!flag;
    if (!this.paused) return;
    for (const controller of this.#controllers) controller.abort();
  }

  async #gate(start) {
    if (this.paused) throw new Error(texts.paused);
    if (!sameLink(start, await this.configuration())) throw new Error(texts.changed);
  }

  // One online request under the link `config`; answers the body's text,
  // or its bytes with `raw`.
  async #request(config, path, options = {}) {
    await this.#gate(config);
    return cloudRequest(this.#storage, config, path, options, { controllers: this.#controllers, paused: () => this.paused });
  }

  async sync() {
    if (this.busy || this.paused) return;
    this.busy = true;
    this.#roundDigest = null;
    try {
      const config = await this.configuration();
      if (!linked(config)) return;
      // The link was just read, and only a round changes the digest.
      this.dispatchEvent(new Event('status'));
      try {
        await this.#round(config);
        this.error = '';
        this.lastSuccess = Math.floor(Date.now() / 1000);
      } catch (error) {
        this.error = messageOf(error);
      }
    } catch {
      // Storage could not be read: nothing was started.
    } finally {
      this.busy = false;
      await this.#announce(this.#roundDigest);
    }
  }

  async #register(config) {
    // Read-only first: the state view of a large library is no small read.
    if (config.read_only) return;
    const identity = (await this.#library.state()).identity;
    if (!identity?.name) return;
    const body = JSON.stringify({
      installation_id: identity.id,
      name: identity.name,
      platform: identity.platform || 'Web',
      model: identity.model || '',
    });
    await this.#request(config, 'device', { method: 'PUT', body, limit: smallMost }).catch((error) => {
      if (error.status !== 404) throw error;
    });
  }

  // Imports what changed online; answers whether the own copy was usable.
  #importChanged(config, manifest, seen) {
    const round = {
      request: (path, options) => this.#request(config, path, options),
      gate: () => this.#gate(config),
      library: this.#library,
      Core: this.#Core,
      changed: (digest) => (this.#roundDigest = digest),
      unusable: () => (this.warning = texts.packageUnusable),
    };
    return importChanged(round, manifest, seen);
  }

  async #leader(config) {
    try {
      return pairingLeader(await this.#request(config, 'pairing', { limit: smallMost }));
    } catch (error) {
      if (error.status === 404) return null;
      throw error;
    }
  }

  async #upload(config, own, seen) {
    if (config.read_only) return;
    const raw = await this.#library.raw();
    const hash = await sha(raw);
    const expected = own.current?.hash ?? 'none';
    if (hash === expected) return;
    const reply = await this.#request(config, 'snapshot', { method: 'PUT', body: raw, ifMatch: expected, limit: smallMost });
    let confirmed;
    try {
      confirmed = JSON.parse(reply)?.hash;
    } catch {}
    if (confirmed !== hash) throw new Error(texts.notConfirmed);
    seen[own.id] = hash;
  }

  async #round(config) {
    await this.#register(config);
    const manifest = checkManifest(await this.#request(config, 'manifest'));
    this.name = manifest.own.name;
    this.warning = '';
    const seen = { ...(config.seen || {}) };
    const ownUsable = await this.#importChanged(config, manifest, seen);
    const leader = await this.#leader(config);
    if (!ownUsable) throw new Error(texts.ownInvalid);
    await this.#upload(config, manifest.own, seen);
    await this.#gate(config);
    // The stored link, not the one derived for this round: a device code
    // kept under a band grant must stay stored.
    const stored = (await this.#storage.get('cloud')) || {};
    const record = { ...stored, seen, leader: leader ?? stored.leader ?? null };
    if (!(await this.#storage.cas('cloud', config.generation ?? 0, record))) throw new Error(texts.raced);
    if (!(await this.#agenda(false))) {
      if (this.#agendaError) this.warning = this.warning ? `${this.warning} ${this.#agendaError}` : this.#agendaError;
    }
  }

  async refreshAgenda(force = false) {
    if (this.paused || this.busy) return false;
    return this.#agenda(force);
  }

  async #agenda(force) {
    const now = Date.now();
    if (!force && now - this.#agendaCheckedAt < agendaSpacingMs) return false;
    this.#agendaCheckedAt = now;
    const config = await this.configuration();
    if (!linked(config)) return false;
    try {
      const agenda = checkAgenda(await this.#request(config, 'agenda', { limit: agendaMost }));
      await this.#gate(config);
      this.#roundDigest = await this.#library.apply('agenda/cache_ics', agenda);
      this.#agendaError = '';
      return true;
    } catch (error) {
      this.#agendaError = agendaFailure(messageOf(error));
      if (force) throw new Error(this.#agendaError);
      return false;
    }
  }
}
