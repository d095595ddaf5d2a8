// `MemberProfileReplica`: the local replica of one member's profile. Local
// edits are patches on a confirmed base; a sync reconciles them with the
// online copy by revision and a compare-and-swap write; the band Wi-Fi
// journal carries unconfirmed patches between devices. Whatever cannot be
// applied is kept as a recovery record, never dropped.

import { frameOf, readFrame } from './journal.js';
import { ingestFrame } from './lan-frames.js';
import { joinRecovery, knowledge, mergeRecords, readRecord, remember } from './records.js';
import {
  applyPatch, applyPatches, checkPath, checkSection, emptyData, identityPart, localValue, pendingLimit, readData, readEnvelope, recordKey, sameField,
} from './rules.js';
import { reconcile, syncFailed } from './sync-round.js';
import { texts } from './texts.js';
import { mergeMissing, tree } from './tree.js';
import { changeStore } from './replica-store.js';

let patchCounter = 0;

function localPatchId(now) {
  const random = crypto.getRandomValues(new Uint32Array(2));
  patchCounter += 1;
  return `local-${patchCounter}-${now}-${random[0].toString(36)}${random[1].toString(36)}`;
}

export class MemberProfileReplica {
  #storage;
  #transport;
  #onEvent;
  #limit;
  #identity = null;
  #generation = 0;
  #record = null;
  #state = 'identity-required';
  #error = '';
  #lanShared = false;
  #running = null;
  #store;
  #known = knowledge();

  constructor({ storage, transport, onEvent = () => {}, recoveryLimit = 12 } = {}) {
    if (!storage || typeof storage.get !== 'function' || typeof storage.update !== 'function') throw new Error(texts.badStorage);
    if (!transport || typeof transport.get !== 'function' || typeof transport.put !== 'function') {
      throw new Error(texts.badTransport);
    }
    this.#storage = storage;
    this.#transport = transport;
    this.#onEvent = onEvent;
    this.#limit = Math.min(64, Math.max(1, Math.trunc(recoveryLimit) || 12));
    this.#store = changeStore(storage);
  }

  get identity() {
    return this.#identity ? { ...this.#identity } : null;
  }

  // The identity, once its stored record is loaded.
  #need() {
    if (!this.#identity || !this.#record) throw new Error(texts.noIdentity);
    return this.#identity;
  }

  #emit() {
    try {
      this.#onEvent({ type: 'status', status: this.status(), snapshot: this.snapshot() });
    } catch {}
  }

  #set(state, error = '') {
    this.#state = state;
    this.#error = error;
  }

  #keep(records) {
    const record = this.#record;
    this.#record = { ...record, recovery: joinRecovery([...record.recovery, ...records], this.#limit) };
  }

  // Every change goes to storage, merged with what another page wrote
  // there meanwhile; the merge becomes the record while the identity holds.
  async #save() {
    const generation = this.#generation;
    const { namespace, member } = this.#identity;
    const known = this.#known;
    const take = () => (generation === this.#generation ? this.#record : null);
    const merged = await this.#store(recordKey(namespace, member), take, (stored, taken) => {
      remember(known, taken);
      const old = readRecord(stored, namespace, member, emptyData());
      return mergeRecords(old, { ...taken, updatedAt: Date.now() }, this.#limit, Date.now(), known);
    });
    if (generation === this.#generation && merged.taken === this.#record) {
      this.#record = readRecord(merged.value, namespace, member, emptyData());
      remember(known, this.#record);
    }
  }

  async #changed() {
    await this.#save();
    this.#emit();
  }

  async setIdentity(namespace, member) {
    const identity = { namespace: identityPart(namespace, 'namespace'), member: identityPart(member, 'lid') };
    this.#generation += 1;
    const generation = this.#generation;
    this.#identity = identity;
    this.#record = null;
    this.#known = knowledge();
    this.#lanShared = false;
    this.#set('loading-local');
    this.#emit();
    const stored = await this.#storage.get(recordKey(identity.namespace, identity.member));
    if (generation !== this.#generation) return this.snapshot();
    this.#record = readRecord(stored, identity.namespace, identity.member, emptyData());
    remember(this.#known, this.#record);
    this.#set(this.#record.dirty.length ? 'local-dirty' : 'local-ready');
    this.#emit();
    return this.snapshot();
  }

  clearIdentity() {
    this.#generation += 1;
    this.#identity = null;
    this.#record = null;
    this.#lanShared = false;
    this.#set('identity-required');
    this.#emit();
  }

  async load(online) {
    this.#need();
    if (online) return this.sync();
    this.#set('offline', this.#error);
    this.#emit();
    return this.snapshot();
  }

  async seed(data) {
    this.#need();
    const seed = readData(localValue(data));
    const record = this.#record;
    const seedData = mergeMissing(record.seedData, seed);
    const working = applyPatches(mergeMissing(seedData, record.data), record.dirty);
    this.#record = { ...record, seedData, data: working };
    await this.#changed();
    return this.snapshot();
  }

  async edit(section, path, value) {
    this.#need();
    const patch = { id: '', at: Date.now(), section: checkSection(section), path: checkPath(path), remove: value === undefined };
    if (!patch.remove) patch.value = localValue(value);
    patch.id = localPatchId(patch.at);
    const record = this.#record;
    const others = record.dirty.filter((pending) => !sameField(pending, patch));
    if (others.length >= pendingLimit) throw new Error(texts.tooManyPending);
    this.#record = { ...record, dirty: [...others, patch], data: applyPatch(record.data, patch) };
    if (this.#state !== 'offline' && this.#state !== 'syncing') this.#set('local-dirty');
    await this.#changed();
    return this.snapshot();
  }

  // One sync at a time; a second call joins the running one of the same identity.
  sync() {
    this.#need();
    const generation = this.#generation;
    if (this.#running && this.#running.generation === generation) return this.#running.promise;
    const promise = this.#sync(generation).finally(() => {
      if (this.#running && this.#running.promise === promise) this.#running = null;
    });
    this.#running = { generation, promise };
    return promise;
  }

  async #sync(generation) {
    const { namespace, member } = this.#identity;
    this.#set('syncing');
    this.#emit();
    let remote = null;
    try {
      const answer = await this.#transport.get(namespace, member);
      if (generation !== this.#generation) return this.snapshot();
      remote = readEnvelope(answer, namespace, member);
      await reconcile(this.#handle(generation), remote);
    } catch (error) {
      if (generation !== this.#generation) return this.snapshot();
      syncFailed(this.#handle(generation), error, remote);
    }
    if (generation === this.#generation) await this.#changed();
    return this.snapshot();
  }

  // What a sync round or a journal frame works on: the record of the
  // identity that holds while `current()` says so.
  #handle(generation = this.#generation) {
    return {
      identity: this.#identity,
      transport: this.#transport,
      current: () => generation === this.#generation,
      record: () => this.#record,
      setRecord: (record) => (this.#record = record),
      takeBase: (envelope, source, patches) => this.#takeBase(envelope, source, patches),
      keep: (records) => this.#keep(records),
      set: (state, error) => this.#set(state, error),
      settle: (kept) => this.#settle(kept),
    };
  }

  #takeBase(envelope, source, patches = []) {
    this.#record = {
      ...this.#record,
      baseRevision: envelope.revision,
      baseData: tree(envelope.data),
      baseSource: source,
      data: applyPatches(tree(envelope.data), patches),
      dirty: patches,
      seedData: null,
    };
  }

  #settle(kept) {
    if (kept) this.#set('recovery', texts.keptApart);
    else if (this.#record.recovery.length) this.#set('recovery', texts.keptApart);
    else this.#set('ready');
  }

  exportLan() {
    this.#need();
    return frameOf(this.#record);
  }

  async ingestLan(raw) {
    const { namespace, member } = this.#need();
    const { kept, changed } = ingestFrame(this.#handle(), readFrame(raw, namespace, member));
    return this.#shared(kept, changed);
  }

  async #shared(kept, changed) {
    if (kept.length) this.#keep(kept);
    this.#lanShared = true;
    if ((changed || kept.length) && this.#state !== 'offline' && this.#state !== 'syncing') this.#set('lan-shared', this.#error);
    await this.#changed();
    return this.snapshot();
  }

  snapshot() {
    const record = this.#record;
    const identity = this.#identity;
    return {
      namespace: identity ? identity.namespace : null,
      member: identity ? identity.member : null,
      revision: record ? record.baseRevision : null,
      data: record ? tree(record.data) : null,
      confirmed: record && record.baseRevision !== null ? { revision: record.baseRevision, data: tree(record.baseData) } : null,
      confirmed_source: record ? record.baseSource : null,
      lan_shared: this.#lanShared,
      dirty: record ? tree(record.dirty) : [],
      recovery: record ? tree(record.recovery) : [],
      status: this.#state,
      error: this.#error,
    };
  }

  status() {
    const record = this.#record;
    const identity = this.#identity;
    return {
      state: this.#state,
      namespace: identity ? identity.namespace : null,
      member: identity ? identity.member : null,
      revision: record ? record.baseRevision : null,
      dirty: record ? record.dirty.length : 0,
      recovery: record ? record.recovery.length : 0,
      lan_shared: this.#lanShared,
      error: this.#error,
    };
  }
}
