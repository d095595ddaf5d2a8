// Everything the web apps keep in this browser: one key-value store in the
// indexed database, shared by every window of the origin. Each record carries
// a generation that every write raises by one, so that two windows never
// overwrite each other unseen (`cas`, `update`). A logout in any window
// revokes every storage object of the old epoch.

import { base64 } from '../lib/byte-text.js';
import {
  databaseName,
  defaultTimeoutMs,
  enrollmentRecords,
  generationOf,
  logoutKey,
  recordsStore,
  storageActive,
  texts,
  updateWith,
} from './storage-rules.js';

function currentEpoch() {
  try {
    return localStorage.getItem(logoutKey) ?? '';
  } catch {
    return '';
  }
}

// Runs `body(store, transaction)` in one transaction; answers what `body`
// put into `result.value` once the transaction completes. An abort fails with
// `result.error` when `body` set one, else with the text `abort(result)`
// gives; `failure` is the text of an error.
function transact(db, mode, { timeoutMs, stalled, abort, failure }, body) {
  return new Promise((resolve, reject) => {
    let settled = false;
    const finish = (how, value) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      how(value);
    };
    const result = { value: undefined, reason: null, error: null };
    const transaction = db.transaction(recordsStore, mode);
    const timer = setTimeout(() => {
      finish(reject, new Error(stalled));
      try {
        transaction.abort();
      } catch {}
      db.close();
    }, timeoutMs);
    transaction.oncomplete = () => finish(resolve, result.value);
    transaction.onerror = (event) => {
      event.preventDefault();
      finish(reject, new Error(result.reason || failure));
    };
    transaction.onabort = () => finish(reject, result.error ?? new Error(result.reason || abort(result)));
    try {
      body(transaction.objectStore(recordsStore), transaction, result);
    } catch (error) {
      finish(reject, error);
      try {
        transaction.abort();
      } catch {}
    }
  });
}

function requested(request, then) {
  request.onsuccess = () => then(request.result);
}

export class Storage {
  #name;
  #timeoutMs;
  #epoch = currentEpoch();
  #revoked = false;
  #opening = null;
  #db = null;
  #onLogout = () => this.#revoke();
  #onStorage = (event) => {
    if (event.key === logoutKey && event.newValue !== this.#epoch) this.#revoke();
  };

  constructor(name = databaseName, { timeoutMs = defaultTimeoutMs } = {}) {
    this.#name = name;
    this.#timeoutMs = timeoutMs;
    window.addEventListener('divadi-web-logout', this.#onLogout);
    window.addEventListener('storage', this.#onStorage);
  }

  #active() {
    return storageActive({
      revoked: this.#revoked,
      loggedOut: !!window.DivadiWebLoggedOut,
      epoch: this.#epoch,
      current: currentEpoch(),
    });
  }

  #check() {
    if (!this.#active()) throw new Error(texts.loggedOut);
  }

  #revoke() {
    this.#revoked = true;
    this.close();
  }

  // One shared connection; concurrent opens wait for the same attempt.
  async #open() {
    this.#check();
    if (this.#db) return this.#db;
    if (!this.#opening) {
      this.#opening = this.#connect().finally(() => {
        this.#opening = null;
      });
    }
    const db = await this.#opening;
    if (!this.#active()) {
      db.close();
      if (this.#db === db) this.#db = null;
      throw new Error(texts.loggedOut);
    }
    return db;
  }

  #connect() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(this.#name, 1);
      const timer = setTimeout(() => reject(new Error(texts.stalled)), this.#timeoutMs);
      request.onupgradeneeded = () => {
        if (!request.result.objectStoreNames.contains(recordsStore)) request.result.createObjectStore(recordsStore);
      };
      request.onblocked = () => {
        clearTimeout(timer);
        reject(new Error(texts.blocked));
      };
      request.onerror = () => {
        clearTimeout(timer);
        reject(new Error(texts.readFailed));
      };
      request.onsuccess = () => {
        clearTimeout(timer);
        const db = request.result;
        db.onversionchange = () => {
          db.close();
          if (this.#db === db) this.#db = null;
        };
        this.#db = db;
        resolve(db);
      };
    });
  }

  #reading() {
    return { timeoutMs: this.#timeoutMs, stalled: texts.stalled, abort: () => texts.readAborted, failure: texts.readFailed };
  }

  #writing() {
    return {
      timeoutMs: this.#timeoutMs,
      stalled: texts.stalled,
      abort: () => texts.writeAborted,
      failure: texts.writeFailed,
    };
  }

  async get(key) {
    return (await this.getMany([key]))[0];
  }

  // The records under `keys` (null where none is), read together.
  async getMany(keys) {
    const db = await this.#open();
    return transact(db, 'readonly', this.#reading(), (store, _transaction, result) => {
      result.value = [];
      keys.forEach((key, i) => {
        requested(store.get(key), (value) => {
          result.value[i] = value ?? null;
        });
      });
    });
  }

  // Whether a record is stored under `key`, without reading it: a library
  // record is a megabyte at 2,000 songs.
  async has(key) {
    const db = await this.#open();
    return transact(db, 'readonly', this.#reading(), (store, _transaction, result) => {
      requested(store.count(key), (count) => {
        result.value = count > 0;
      });
    });
  }

  // Writes `value` with generation + 1 when the stored generation is
  // `generation`; answers whether it wrote.
  async cas(key, generation, value) {
    const db = await this.#open();
    return transact(db, 'readwrite', this.#writing(), (store, transaction, result) => {
      result.value = false;
      requested(store.get(key), (old) => {
        if (generationOf(old) !== generation) {
          result.reason = 'mismatch';
          transaction.abort();
          return;
        }
        store.put({ ...value, generation: generation + 1 }, key);
        result.value = true;
      });
    }).catch((error) => {
      if (error.message === 'mismatch') return false;
      throw error;
    });
  }

  update(key, change) {
    return updateWith({ read: () => this.get(key), cas: (generation, value) => this.cas(key, generation, value) }, change);
  }

  // `update` for a `change` that does not wait, run inside one transaction:
  // the record (the library's is megabytes) is read once, and no other
  // window can write in between, so no round is lost. What `change` throws
  // fails the update and writes nothing.
  async updateAtOnce(key, change) {
    const db = await this.#open();
    return transact(db, 'readwrite', this.#writing(), (store, transaction, result) => {
      requested(store.get(key), (stored) => {
        const old = stored ?? null;
        let next;
        try {
          next = change(old);
        } catch (error) {
          result.error = error;
          transaction.abort();
          return;
        }
        result.value = next === old ? old : { ...next, generation: generationOf(old) + 1 };
        if (next !== old) store.put(result.value, key);
      });
    });
  }

  // The browser's signing key, made once and agreed across windows.
  async identity() {
    const found = await this.get('browser-key');
    if (found) return found;
    const pair = await crypto.subtle.generateKey({ name: 'ECDSA', namedCurve: 'P-256' }, false, ['sign', 'verify']);
    const point = await crypto.subtle.exportKey('raw', pair.publicKey);
    await this.cas('browser-key', 0, { id: crypto.randomUUID(), key: pair.privateKey, public_key: base64(point) });
    return this.get('browser-key');
  }

  // Takes over a new band enrolment in one step: the old app records go, the
  // delivered grant and the pending enrolment come in.
  async acceptEnrollment(service, delivery, pending) {
    if (!Object.hasOwn(enrollmentRecords, service)) throw new Error(texts.unknownApp);
    const db = await this.#open();
    const failing = {
      timeoutMs: this.#timeoutMs,
      stalled: texts.stalled,
      abort: () => texts.pairingAborted,
      failure: texts.pairingNotSaved,
    };
    return transact(db, 'readwrite', failing, (store, transaction, result) => {
      const stop = (reason) => {
        result.reason = reason;
        transaction.abort();
      };
      requested(store.get(`bridge-${service}`), (bridge) => {
        const stored = bridge?.grant?.payload ?? null;
        if (stored !== (pending?.old_grant ?? null)) return stop(texts.pairingChanged);
        const carryOn = () => {
          for (const key of enrollmentRecords[service]) store.delete(key);
          const { grant, root, namespace, endpoints } = delivery;
          store.put({ grant, root, namespace, endpoints, generation: 1 }, `bridge-${service}`);
          store.put({ ...pending, generation: generationOf(pending) }, `onboarding-${service}`);
          if (service === 'setlist') store.put({ enabled: true, generation: 1 }, 'web-follow');
          result.value = true;
        };
        if (service !== 'mix') return carryOn();
        requested(store.get('mix-iem-recovery'), (recovery) => {
          if (recovery && Array.isArray(recovery.entries) && recovery.entries.length > 0) return stop(texts.recoverIem);
          carryOn();
        });
      });
    });
  }

  // Every record of this store, for the logout's own clean-up steps.
  async logoutRecords() {
    const db = await this.#open();
    return transact(db, 'readonly', this.#reading(), (store, _transaction, result) => {
      requested(store.getAll(), (values) => {
        requested(store.getAllKeys(), (keys) => {
          result.value = keys.map((key, i) => [key, values[i]]);
        });
      });
    });
  }

  // Clears the whole store, but only while `expectedEpoch` (a "pending:"
  // epoch) is still the current one; answers whether it cleared.
  async logoutClear(expectedEpoch) {
    this.#revoke();
    const db = await this.#connect();
    const clearing = {
      timeoutMs: this.#timeoutMs,
      stalled: texts.wipeStalled,
      abort: (result) => (result.reason === 'stale' ? 'stale' : texts.wipeAborted),
      failure: texts.wipeFailed,
    };
    try {
      return await transact(db, 'readwrite', clearing, (store, transaction, result) => {
        if (!String(expectedEpoch).startsWith('pending:') || currentEpoch() !== expectedEpoch) {
          result.reason = 'stale';
          transaction.abort();
          return;
        }
        store.clear();
        result.value = true;
      });
    } catch (error) {
      if (error.message === 'stale') return false;
      throw error;
    } finally {
      db.close();
      this.#db = null;
    }
  }

  close() {
    this.#db?.close();
    this.#db = null;
  }
}
