// The sync rounds of a member profile replica with the online copy: by
// revision and a compare-and-swap write, keeping apart whatever cannot be
// applied. `round` is the replica's handle on the record of the identity
// that holds: {identity, transport, current(), record(), setRecord(record),
// takeBase(envelope, source, patches), keep(records), set(state, error),
// settle(kept)}.

import { recoveryRecord } from './records.js';
import { applyPatches, canInitialise, envelopeOrNull, holds, onlineTag, readEnvelope } from './rules.js';
import { texts } from './texts.js';
import { hollow, mergeMissing, tree } from './tree.js';

// A record never confirmed online whose data is more than empty.
function unverified(record) {
  return record.baseRevision === null && !hollow(record.data);
}

function conflictEnvelope(error) {
  const body = error.body && typeof error.body === 'object' ? error.body : {};
  return error.envelope || error.remote || body.envelope;
}

// Reconciles the record with the online copy `remote`: pending edits that
// the online copy already holds, or that still fit its revision, are
// written; anything else is kept apart as a recovery record.
export async function reconcile(round, remote) {
  const record = round.record();
  const { dirty, seedData } = record;
  const base = record.baseRevision;
  if (dirty.length && base !== null && remote.revision !== base && dirty.every((patch) => holds(remote.data, patch))) {
    round.takeBase(remote, 'cloud');
    round.settle(false);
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
    await write(round, remote, applyPatches(start, dirty), dirty, kept);
    return;
  }
  if (!dirty.length && initialisable && seedData) {
    await write(round, remote, mergeMissing(remote.data, seedData), [], []);
    return;
  }
  const kind = dirty.length ? 'remote-changed' : seedData ? 'seed-not-applied' : localOnly ? 'unverified-local-cache' : null;
  const data = seedData || (localOnly ? record.data : null);
  const revisions = { baseRevision: base, remoteRevision: remote.revision };
  round.takeBase(remote, 'cloud');
  if (kind) round.keep([recoveryRecord(kind, { ...revisions, patches: dirty, data }, Date.now())]);
  round.settle(Boolean(kind));
}

// The compare-and-swap write on `remote`'s revision; the patches sent leave
// the pending ones once the new revision is confirmed.
async function write(round, remote, data, sent, kept) {
  const { namespace, member } = round.identity;
  const envelope = { protocol: onlineTag, namespace, member, revision: remote.revision, updated_at: remote.updated_at, data };
  const answer = await round.transport.put(namespace, member, envelope, { ifMatch: `"${remote.revision}"` });
  if (!round.current()) return;
  const confirmed = readEnvelope(answer, namespace, member);
  if (confirmed.revision <= remote.revision) throw new Error(texts.noNewRevision);
  const sentIds = new Set(sent.map((patch) => patch.id));
  const remaining = round.record().dirty.filter((patch) => !sentIds.has(patch.id));
  round.takeBase(confirmed, 'cloud', remaining);
  if (kept.length) round.keep(kept);
  if (remaining.length) round.set('local-dirty');
  else if (round.record().recovery.length) round.set('recovery', texts.stillKept);
  else round.set('ready');
}

// A failed round: a conflict answer brings the online copy to reconcile
// with, an offline answer may bring the bridge's cached copy.
export function syncFailed(round, error, remote) {
  const { namespace, member } = round.identity;
  const record = round.record();
  if (remote && remote.revision !== record.baseRevision) {
    round.setRecord({ ...record, baseRevision: remote.revision, baseData: tree(remote.data), baseSource: 'cloud' });
  }
  if (error && (error.status === 409 || error.status === 412)) {
    const current = envelopeOrNull(conflictEnvelope(error), namespace, member);
    if (current) return conflict(round, current);
  }
  const cached = error && envelopeOrNull(error.cached, namespace, member);
  if (cached) takeCached(round, cached);
  round.set('offline', (error && error.message) || texts.syncFailed);
}

function conflict(round, current) {
  const record = round.record();
  const { dirty, seedData } = record;
  const revisions = { baseRevision: record.baseRevision, remoteRevision: current.revision };
  let kept = null;
  if (unverified(record)) kept = recoveryRecord('unverified-local-cache', { ...revisions, data: record.data }, Date.now());
  else if (dirty.length && !dirty.every((patch) => holds(current.data, patch))) {
    kept = recoveryRecord('compare-and-swap-conflict', { ...revisions, patches: dirty, data: seedData }, Date.now());
  } else if (seedData) kept = recoveryRecord('seed-not-applied', { ...revisions, data: seedData }, Date.now());
  round.takeBase(current, 'cloud');
  if (kept) {
    round.keep([kept]);
    round.set('conflict', texts.keptApart);
  } else round.settle(false);
}

function takeCached(round, cached) {
  const record = round.record();
  const newer = !record.dirty.length && cached.revision > record.baseRevision;
  if (record.baseRevision !== null && !newer) return;
  const { seedData } = record;
  const revisions = { baseRevision: record.baseRevision, remoteRevision: cached.revision };
  round.takeBase(cached, 'bridge-cache', record.dirty);
  if (seedData) round.keep([recoveryRecord('offline-seed-not-applied', { ...revisions, data: seedData }, Date.now())]);
}
