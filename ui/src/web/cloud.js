// The browser's client of the maker's online library: it imports the
// snapshots the band's devices keep online (only after their size, hash and
// the core's store check), uploads this browser's own snapshot with
// If-Match when its link may write, and fetches the band agenda. It signs
// every request with the browser key under the grant of the band password
// login, or sends a device code's token (read-only). Every request and every
// write of its result passes the gate first, so a link changed during a sync
// fails the sync instead of writing stale results. Event: "status".

import { claimsOf } from './bridge-rules.js';
import { base64 } from '../lib/byte-text.js';
import { sha, signed } from './proof.js';
import {
  agendaFailure,
  agendaMost,
  agendaSpacingMs,
  basePath,
  bounded,
  boundedBytes,
  checkAgenda,
  checkManifest,
  checkUtf8,
  cloudProofText,
  failedStatus,
  manifestMost,
  pairingLeader,
  smallMost,
  snapshotMost,
  texts,
  tokenOfCode,
} from './cloud-rules.js';
import { makerOrigin } from './constants.js';
import { Signal } from './signal.js';

export { bounded, onlineFragment } from './cloud-rules.js';

export const requestTimeoutMs = 15_000;

const encoder = new TextEncoder();

function textOf(error) {
  return error && error.message ? error.message : String(error);
}

function linked(config) {
  return config.enabled === true && !!(config.token || config.grant);
}

// Whether `now` is still the link that `start` was.
function sameLink(start, now) {
  return (
    now.enabled === true &&
    now.generation === start.generation &&
    (now.token ?? null) === (start.token ?? null) &&
    (now.grant?.payload ?? null) === (start.grant?.payload ?? null)
  );
}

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

  // The link as it holds now: the stored record, a band grant in place of
  // a device token, a device code read-only.
  async configuration() {
    // Both records in one read: every request of a round asks for the link.
    const [cloud, bridge] = await this.#storage.getMany(['cloud', 'bridge-setlist']);
    const record = cloud || { generation: 0 };
    let config = record;
    if (record.enabled !== false) {
      const grant = bridge?.grant;
      if (grant) {
        const { token: _token, ...rest } = record;
        config = { ...rest, enabled: true, browser: true, grant, read_only: claimsOf(grant)?.writable !== true };
      } else if (record.token) {
        config = { ...record, read_only: true };
      }
    }
    this.#config = config;
    return config;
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

  async #proof(config, method, path, ifMatch, body) {
    const identity = await this.#storage.identity();
    const claims = claimsOf(config.grant);
    if (!claims || claims.browser !== identity.id || claims.public_key !== identity.public_key) {
      throw new Error(texts.otherProfile);
    }
    const milliseconds = Date.now();
    const nonce = crypto.randomUUID();
    const text = cloudProofText({
      method,
      path,
      ifMatch,
      bodyHash: await sha(body),
      browser: identity.id,
      milliseconds,
      nonce,
      grantHash: await sha(config.grant.payload),
    });
    const proof = JSON.stringify({ grant: config.grant, milliseconds, nonce, proof: await signed(identity, text) });
    return base64(encoder.encode(proof));
  }

  // One online request under the link `config`; answers the body's text,
  // or its bytes with `raw`.
  async #request(config, path, { method = 'GET', body, ifMatch, limit = manifestMost, raw = false } = {}) {
    await this.#gate(config);
    const headers = {};
    if (body !== undefined) headers['Content-Type'] = 'application/json';
    if (ifMatch !== undefined) headers['If-Match'] = ifMatch;
    if (config.grant) headers['X-Divadi-Browser'] = await this.#proof(config, method, path, ifMatch ?? '', body ?? '');
    else headers.Authorization = `Bearer ${config.token}`;
    const controller = new AbortController();
    this.#controllers.add(controller);
    const timer = setTimeout(() => controller.abort(), requestTimeoutMs);
    try {
      let response;
      try {
        response = await fetch(makerOrigin + basePath + path, {
          method,
          headers,
          body,
          cache: 'no-store',
          credentials: 'omit',
          redirect: 'error',
          signal: controller.signal,
        });
      } catch {
        throw new Error(this.paused ? texts.paused : texts.offline);
      }
      if (!response.ok) {
        response.body?.cancel().catch(() => {});
        if (response.status === 401) throw new Error(texts.expired);
        if (response.status === 409) throw new Error(texts.conflict);
        const error = new Error(failedStatus(response.status));
        error.status = response.status;
        throw error;
      }
      return await (raw ? boundedBytes : bounded)(response, limit);
    } finally {
      clearTimeout(timer);
      this.#controllers.delete(controller);
    }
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
        this.error = textOf(error);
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

  // Imports the first usable package of `device`, current first; answers
  // its hash, or null. `onUnusable(current)` hears of each candidate that
  // failed its size, hash or store check.
  async #importFrom(config, device, onUnusable) {
    for (const entry of [device.current, device.previous]) {
      if (!entry) continue;
      // Size, hash and the store check read the bytes as they came, so a
      // large package is not encoded again for each of them.
      const bytes = await this.#request(config, `snapshots/${device.id}/${entry.hash}`, { limit: snapshotMost, raw: true });
      // A body that is no text fails the round, as any other answer would.
      checkUtf8(bytes);
      if (await this.#imported(config, entry, bytes)) return entry.hash;
      onUnusable(entry === device.current);
    }
    return null;
  }

  // Whether `bytes` passed size, hash and the store check and came in.
  async #imported(config, entry, bytes) {
    try {
      if (bytes.length !== entry.size || (await sha(bytes)) !== entry.hash) throw new Error(texts.packageChanged);
    } catch {
      return false;
    }
    await this.#gate(config);
    try {
      // The core checks the package before it imports it.
      this.#roundDigest = await this.#library.importChecked(bytes);
      return true;
    } catch (error) {
      // Only the check makes a package unusable: any other failure of the
      // import fails the round.
      if (this.#passesCheck(bytes)) throw error;
      return false;
    }
  }

  #passesCheck(bytes) {
    try {
      this.#Core.check_store(bytes);
      return true;
    } catch {
      return false;
    }
  }

  // Imports what changed online; answers whether the own copy was usable.
  async #importChanged(config, { own, devices }, seen) {
    let ownUsable = true;
    for (const device of devices) {
      if (!device.current || device.current.hash === seen[device.id]) continue;
      const isOwn = device.id === own.id;
      const hash = await this.#importFrom(config, device, (current) => {
        this.warning = texts.packageUnusable;
        if (isOwn && current) ownUsable = false;
      });
      if (hash === null) {
        if (isOwn) ownUsable = false;
        continue;
      }
      seen[device.id] = hash;
    }
    return ownUsable;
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
      this.#agendaError = agendaFailure(textOf(error));
      if (force) throw new Error(this.#agendaError);
      return false;
    }
  }
}
