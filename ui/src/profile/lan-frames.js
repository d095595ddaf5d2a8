// A band Wi-Fi journal frame taken into a member profile replica: a newer
// confirmed copy becomes the base, another device's pending patches join
// the own ones, and whatever collides is kept apart as a recovery record.
// `lan` is the replica's handle: {record(), setRecord(record),
// takeBase(envelope, source)}.

import { recoveryRecord } from './records.js';
import { applyPatch, emptyData, fieldValue, holds, pendingLimit, sameEffect, sameField } from './rules.js';
import { sameJson } from './tree.js';

function knownPatch({ dirty, recovery }, patch) {
  return dirty.find((own) => own.id === patch.id) || recovery.flatMap((kept) => kept.patches || []).find((own) => own.id === patch.id);
}

function knownAlike(record, patch) {
  const known = knownPatch(record, patch);
  return Boolean(known && sameField(known, patch) && sameEffect(known, patch));
}

// {taken: the record with the patch}, {kind} of the recovery record when
// kept, or nothing when skipped.
function takeLanPatch(record, patch) {
  const known = knownPatch(record, patch);
  if (known) return sameField(known, patch) && sameEffect(known, patch) ? {} : { kind: 'lan-operation-id-collision' };
  if (patch.base_revision !== record.baseRevision) return { kind: 'lan-base-mismatch' };
  const own = record.dirty.find((pending) => sameField(pending, patch));
  if (own) return sameEffect(own, patch) ? {} : { kind: 'lan-conflict' };
  const base = record.baseData || emptyData();
  if (holds(base, patch)) return {};
  if (!sameJson(fieldValue(record.data, patch), fieldValue(base, patch))) return { kind: 'lan-conflict' };
  if (record.dirty.length >= pendingLimit) return { kind: 'lan-dirty-limit' };
  const taken = { id: patch.id, at: patch.at, section: patch.section, path: patch.path, remove: patch.remove };
  if (!patch.remove) taken.value = patch.value;
  return { taken: { ...record, dirty: [...record.dirty, taken], data: applyPatch(record.data, taken) } };
}

// Answers the recovery records `kept` and whether the record `changed`.
export function ingestFrame(lan, frame) {
  const kept = [];
  const keep = (kind, extra) => kept.push(recoveryRecord(kind, { baseRevision: lan.record().baseRevision, ...extra }, Date.now()));
  let changed = false;
  const { confirmed } = frame;
  const record = lan.record();
  if (confirmed && (record.baseRevision === null || confirmed.revision > record.baseRevision)) {
    const lost = record.dirty.filter((patch) => !holds(confirmed.data, patch));
    const revisions = { remoteRevision: confirmed.revision };
    if (lost.length) keep('lan-confirmed-advanced', { ...revisions, patches: lost });
    if (record.seedData) keep('lan-seed-advanced', { ...revisions, data: record.seedData });
    lan.takeBase(confirmed, 'trusted-lan');
    changed = true;
  } else if (confirmed && confirmed.revision === record.baseRevision && !sameJson(confirmed.data, record.baseData)) {
    // Two copies confirmed under one revision: neither is taken.
    const revisions = { remoteRevision: confirmed.revision };
    keep('lan-confirmed-revision-collision', { ...revisions, data: confirmed.data });
    for (const patch of frame.patches) {
      if (!knownAlike(lan.record(), patch)) keep('lan-confirmed-revision-collision', { ...revisions, patches: [patch] });
    }
    return { kept, changed: false };
  }
  for (const patch of frame.patches) {
    const { taken, kind } = takeLanPatch(lan.record(), patch);
    if (taken) {
      lan.setRecord(taken);
      changed = true;
    } else if (kind) keep(kind, { remoteRevision: patch.base_revision, patches: [patch] });
  }
  return { kept, changed };
}
