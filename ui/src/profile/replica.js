// `MemberProfileReplica`: the local replica of one member's profile. Local
// edits are patches on a confirmed base; a sync reconciles them with the
// online copy by revision and a compare-and-swap write; the band Wi-Fi
// journal carries unconfirmed patches between devices. Whatever cannot be
// applied is kept as a recovery record, never dropped.

import { frameOf, readFrame } from './journal.js';
import { joinRecovery, knowledge, mergeRecords, readRecord, recoveryRecord, remember } from './records.js';
import {
  applyPatch, applyPatches, canInitialise, checkPath, checkSection, emptyData, envelopeOrNull, fieldValue, holds,
  identityPart, localValue, onlineTag, pendingLimit, readData, readEnvelope, recordKey, sameEffect, sameField,
} from './rules.js';
import { texts } from './texts.js';
import { hollow, mergeMissing, sameJson, tree } from './tree.js';
import { changeStore } from './replica-store.js';

let patchCounter = 0;

function localPatchId(now) {
  const random = crypto.getRandomValues(new Uint32Array(2));
  patchCounter += 1;
  return `local-${patchCounter}-${now}-${random[0].toString(36)}${random[1].toString(36)}`;
}

function unverified(record) {
  return record.baseRevision === null && !hollow(record.data);
}

function conflictEnvelope(error) {
  const body = error.body && typeof error.body === 'object' ? error.body : {};
  return error.envelope || error.remote || body.envelope;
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
      await this.#reconcile(remote, generation);
    } catch (error) {
      if (generation !== this.#generation) return this.snapshot();
      this.#failed(error, remote);
    }
    if (generation === this.#generation) await this.#changed();
    return this.snapshot();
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

  async #reconcile(remote, generation) {
    const record = this.#record;
    const { dirty, seedData } = record;
    const base = record.baseRevision;
    if (dirty.length && base !== null && remote.revision !== base && dirty.every((patch) => holds(remote.data, patch))) {
      this.#takeBase(remote, 'cloud');
      this.#settle(false);
      return;
    }
    const initialisable = canInitialise(remote);
    const localOnly = unverified(record);
    if (dirty.length && (base === remote.revision || (base === null && initialisable))) {
      let start = tree(remote.data);
      const kept = [];
      if (base === null && initialisable) {
        if (seedData) start = mergeMissing(start, seedData);
        else if (localOnly) kept.push(recoveryRecord('unverified-local-cache', { remoteRevision: remote.revision, data: record.data }, Date.now()));
      }
      await this.#write(remote, applyPatches(start, dirty), dirty, kept, generation);
      return;
    }
    if (!dirty.length && initialisable && seedData) {
      await this.#write(remote, mergeMissing(remote.data, seedData), [], [], generation);
      return;
    }
    const kind = dirty.length ? 'remote-changed' : seedData ? 'seed-not-applied' : localOnly ? 'unverified-local-cache' : null;
    const data = seedData || (localOnly ? record.data : null);
    const revisions = { baseRevision: base, remoteRevision: remote.revision };
    this.#takeBase(remote, 'cloud');
    if (kind) this.#keep([recoveryRecord(kind, { ...revisions, patches: dirty, data }, Date.now())]);
    this.#settle(Boolean(kind));
  }

  async #write(remote, data, sent, kept, generation) {
    const { namespace, member } = this.#identity;
    const envelope = { protocol: onlineTag, namespace, member, revision: remote.revision, updated_at: remote.updated_at, data };
    const answer = await this.#transport.put(namespace, member, envelope, { ifMatch: `"${remote.revision}"` });
    if (generation !== this.#generation) return;
    const confirmed = readEnvelope(answer, namespace, member);
    if (confirmed.revision <= remote.revision) throw new Error(texts.noNewRevision);
    const sentIds = new Set(sent.map((patch) => patch.id));
    const remaining = this.#record.dirty.filter((patch) => !sentIds.has(patch.id));
    this.#takeBase(confirmed, 'cloud', remaining);
    if (kept.length) this.#keep(kept);
    if (remaining.length) this.#set('local-dirty');
    else if (this.#record.recovery.length) this.#set('recovery', texts.stillKept);
    else this.#set('ready');
  }

  #failed(error, remote) {
    const { namespace, member } = this.#identity;
    const record = this.#record;
    if (remote && remote.revision !== record.baseRevision) {
      this.#record = { ...record, baseRevision: remote.revision, baseData: tree(remote.data), baseSource: 'cloud' };
    }
    if (error && (error.status === 409 || error.status === 412)) {
      const current = envelopeOrNull(conflictEnvelope(error), namespace, member);
      if (current) return this.#conflict(current);
    }
    const cached = error && envelopeOrNull(error.cached, namespace, member);
    if (cached) this.#takeCached(cached);
    this.#set('offline', (error && error.message) || texts.syncFailed);
  }

  #conflict(current) {
    const record = this.#record;
    const { dirty, seedData } = record;
    const revisions = { baseRevision: record.baseRevision, remoteRevision: current.revision };
    let kept = null;
    if (unverified(record)) kept = recoveryRecord('unverified-local-cache', { ...revisions, data: record.data }, Date.now());
    else if (dirty.length && !dirty.every((patch) => holds(current.data, patch))) {
      kept = recoveryRecord('compare-and-swap-conflict', { ...revisions, patches: dirty, data: seedData }, Date.now());
    } else if (seedData) kept = recoveryRecord('seed-not-applied', { ...revisions, data: seedData }, Date.now());
    this.#takeBase(current, 'cloud');
    if (kept) {
      this.#keep([kept]);
      this.#set('conflict', texts.keptApart);
    } else this.#settle(false);
  }

  #takeCached(cached) {
    const record = this.#record;
    const newer = !record.dirty.length && cached.revision > record.baseRevision;
    if (record.baseRevision !== null && !newer) return;
    const { seedData } = record;
    const revisions = { baseRevision: record.baseRevision, remoteRevision: cached.revision };
    this.#takeBase(cached, 'bridge-cache', record.dirty);
    if (seedData) this.#keep([recoveryRecord('offline-seed-not-applied', { ...revisions, data: seedData }, Date.now())]);
  }

  exportLan() {
    this.#need();
    return frameOf(this.#record);
  }

  async ingestLan(raw) {
    const { namespace, member } = this.#need();
    const frame = readFrame(raw, namespace, member);
    const kept = [];
    const keep = (kind, extra) => kept.push(recoveryRecord(kind, { baseRevision: this.#record.baseRevision, ...extra }, Date.now()));
    let changed = false;
    const { confirmed } = frame;
    const record = this.#record;
    if (confirmed && (record.baseRevision === null || confirmed.revision > record.baseRevision)) {
      const lost = record.dirty.filter((patch) => !holds(confirmed.data, patch));
      const revisions = { remoteRevision: confirmed.revision };
      if (lost.length) keep('lan-confirmed-advanced', { ...revisions, patches: lost });
      if (record.seedData) keep('lan-seed-advanced', { ...revisions, data: record.seedData });
      this.#takeBase(confirmed, 'trusted-lan');
      changed = true;
    } else if (confirmed && confirmed.revision === record.baseRevision && !sameJson(confirmed.data, record.baseData)) {
      const revisions = { remoteRevision: confirmed.revision };
      keep('lan-confirmed-revision-collision', { ...revisions, data: confirmed.data });
      for (const patch of frame.patches) {
        if (!this.#knownAlike(patch)) keep('lan-confirmed-revision-collision', { ...revisions, patches: [patch] });
      }
      return this.#shared(kept, false);
    }
    for (const patch of frame.patches) {
      const kind = this.#takeLanPatch(patch);
      if (kind === true) changed = true;
      else if (kind) keep(kind, { remoteRevision: patch.base_revision, patches: [patch] });
    }
    return this.#shared(kept, changed);
  }

  #knownPatch(patch) {
    const { dirty, recovery } = this.#record;
    return dirty.find((own) => own.id === patch.id) || recovery.flatMap((kept) => kept.patches || []).find((own) => own.id === patch.id);
  }

  #knownAlike(patch) {
    const known = this.#knownPatch(patch);
    return Boolean(known && sameField(known, patch) && sameEffect(known, patch));
  }

  // True when taken, a recovery kind when kept, null when skipped.
  #takeLanPatch(patch) {
    const record = this.#record;
    const known = this.#knownPatch(patch);
    if (known) return sameField(known, patch) && sameEffect(known, patch) ? null : 'lan-operation-id-collision';
    if (patch.base_revision !== record.baseRevision) return 'lan-base-mismatch';
    const own = record.dirty.find((pending) => sameField(pending, patch));
    if (own) return sameEffect(own, patch) ? null : 'lan-conflict';
    const base = record.baseData || emptyData();
    if (holds(base, patch)) return null;
    if (!sameJson(fieldValue(record.data, patch), fieldValue(base, patch))) return 'lan-conflict';
    if (record.dirty.length >= pendingLimit) return 'lan-dirty-limit';
    const taken = { id: patch.id, at: patch.at, section: patch.section, path: patch.path, remove: patch.remove };
    if (!patch.remove) taken.value = patch.value;
    this.#record = { ...record, dirty: [...record.dirty, taken], data: applyPatch(record.data, taken) };
    return true;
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
