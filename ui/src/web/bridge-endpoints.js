// The band's bridge endpoints kept in the bridge's record: the ones still
// valid for the stored grant's band, and the merge of the endpoints a
// device reports.

import { endpoint, mergedEndpoints, texts } from './bridge-rules.js';

const mostStored = 64;

// The stored endpoints of the stored grant's band, checked again.
export async function storedEndpoints(storage, recordKey, service) {
  const record = await storage.get(recordKey);
  if (!record?.grant) return [];
  const valid = [];
  for (const entry of (record.endpoints || []).slice(0, mostStored)) {
    try {
      const checked = endpoint(entry, service);
      if (checked.root === record.root && checked.namespace === record.namespace) valid.push(checked);
    } catch {}
  }
  return valid;
}

// Stores the band's endpoints with `target` first, re-checking that the
// stored grant is still `expected`, the one this answer was for; `grant` is
// the one a new session was accepted with.
export async function storeEndpoints(storage, recordKey, service, { candidates, target, grant, expected }) {
  await storage.update(recordKey, (old) => {
    if ((old?.grant?.payload ?? null) !== expected) throw new Error(texts.otherWindow);
    if (old && (old.root !== target.root || old.namespace !== target.namespace) && !grant) return old;
    const sameBand = old && old.root === target.root && old.namespace === target.namespace;
    const endpoints = mergedEndpoints(target, candidates, sameBand ? old.endpoints : [], service);
    return { grant: grant ?? old?.grant ?? null, root: target.root, namespace: target.namespace, endpoints };
  });
}
