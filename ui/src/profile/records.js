// The stored replica record and its recovery records: what a record read
// from storage may hold, and how a write joins the record another page of
// the same browser stored meanwhile, so that neither page's change is lost.

import { applyPatches, holds, onlineTag, pendingLimit, readData, sameField, wholeNumber } from './rules.js';
import { canonical, hollow, isObject, mergeMissing, tree } from './tree.js';

export const baseSources = ['cloud', 'bridge-cache', 'trusted-lan'];

export function emptyRecord(namespace, member, emptyData) {
  return {
    protocol: onlineTag,
    namespace,
    member,
    baseRevision: null,
    baseData: null,
    baseSource: null,
    data: emptyData,
    dirty: [],
    seedData: null,
    recovery: [],
    updatedAt: 0,
  };
}

function patchList(value) {
  return Array.isArray(value) ? value.filter((patch) => isObject(patch) && typeof patch.id === 'string').map(tree) : [];
}

// A stored record of another protocol, namespace or member, or one that no
// longer reads, counts as empty.
export function readRecord(stored, namespace, member, emptyData) {
  const empty = emptyRecord(namespace, member, emptyData);
  if (!isObject(stored) || stored.protocol !== onlineTag || stored.namespace !== namespace || stored.member !== member) return empty;
  try {
    const based = wholeNumber(stored.baseRevision);
    return {
      ...empty,
      baseRevision: based ? stored.baseRevision : null,
      baseData: based ? readData(stored.baseData) : null,
      baseSource: based && baseSources.includes(stored.baseSource) ? stored.baseSource : null,
      data: readData(stored.data),
      dirty: patchList(stored.dirty).slice(-pendingLimit),
      seedData: isObject(stored.seedData) ? readData(stored.seedData) : null,
      recovery: Array.isArray(stored.recovery) ? stored.recovery.filter(isObject).map(tree) : [],
      updatedAt: Number.isFinite(stored.updatedAt) ? stored.updatedAt : 0,
    };
  } catch {
    return empty;
  }
}

// One recovery record; `patches` and `data` only when given.
export function recoveryRecord(kind, { baseRevision = null, remoteRevision = null, patches, data }, createdAt) {
  const made = { kind, baseRevision, remoteRevision };
  if (patches && patches.length) made.patches = tree(patches);
  if (data) made.data = tree(data);
  made.createdAt = createdAt;
  return made;
}

function identityOf(record) {
  return canonical([record.kind, record.baseRevision, record.remoteRevision, record.data || null, record.patches || null]);
}

// Unique by kind, revisions, data and patches, ordered by creation, the
// newest `limit` kept.
export function joinRecovery(records, limit) {
  const seen = new Map();
  for (const record of records) {
    const key = identityOf(record);
    if (!seen.has(key)) seen.set(key, record);
  }
  return [...seen.values()].sort((a, b) => (a.createdAt || 0) - (b.createdAt || 0)).slice(-limit);
}

function unverifiedData(record) {
  return record.baseRevision === null && !hollow(record.data);
}

// What one page has held in its own record: patch ids, seeds and
// unconfirmed data. What storage holds beyond that came from another page.
export function knowledge() {
  return { ids: new Set(), seeds: new Set(), data: new Set() };
}

export function remember(known, record) {
  for (const patch of record.dirty) known.ids.add(patch.id);
  if (record.seedData) known.seeds.add(canonical(record.seedData));
  if (unverifiedData(record)) known.data.add(canonical(record.data));
}

// Per field the patch with the latest `at`; an old patch the new record
// no longer holds is dropped when this page dropped it or the new data
// already does what it does.
function joinPending(old, next, known) {
  const nextIds = new Set(next.dirty.map((patch) => patch.id));
  const fields = [];
  const put = (patch) => {
    const at = fields.findIndex((kept) => sameField(kept, patch));
    if (at < 0) fields.push(patch);
    else if (patch.at > fields[at].at) fields[at] = patch;
  };
  for (const patch of old.dirty) {
    if (!nextIds.has(patch.id) && (known.ids.has(patch.id) || holds(next.data, patch))) continue;
    put(patch);
  }
  for (const patch of next.dirty) put(patch);
  return fields.slice(-pendingLimit);
}

// `next` written over the `old` record in storage by a page that `known`
// describes.
export function mergeRecords(old, next, limit, now, known) {
  const recovery = joinRecovery([...old.recovery, ...next.recovery], limit);
  if (old.baseRevision === next.baseRevision) {
    const dirty = joinPending(old, next, known);
    const added = dirty.filter((patch) => !next.dirty.some((own) => own.id === patch.id));
    const seedData = next.seedData || old.seedData ? mergeMissing(next.seedData, old.seedData) : null;
    const baseData = next.baseData || old.baseData;
    const baseSource = next.baseSource || old.baseSource;
    return { ...next, baseData, baseSource, dirty, data: applyPatches(next.data, added), seedData, recovery };
  }
  const nextIds = new Set(next.dirty.map((patch) => patch.id));
  const lost = old.dirty.filter((patch) => !nextIds.has(patch.id) && !known.ids.has(patch.id) && !holds(next.data, patch));
  const lostSeed = old.seedData && !next.seedData && !known.seeds.has(canonical(old.seedData)) ? old.seedData : null;
  const kept = [];
  const revisions = { baseRevision: old.baseRevision, remoteRevision: next.baseRevision };
  if (lost.length || lostSeed) kept.push(recoveryRecord('cross-tab-pending', { ...revisions, patches: lost, data: lostSeed }, now));
  else if (unverifiedData(old) && !unverifiedData(next) && !known.data.has(canonical(old.data))) {
    kept.push(recoveryRecord('cross-tab-unverified-cache', { ...revisions, data: old.data }, now));
  }
  return { ...next, recovery: joinRecovery([...recovery, ...kept], limit) };
}
