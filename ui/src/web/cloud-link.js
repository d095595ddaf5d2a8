// The browser's link to the maker's online library: a device code's token
// (read-only) or the band password login's grant, and whether a link taken
// at the start of a round still holds.

import { claimsOf } from './bridge-rules.js';

export function linked(config) {
  return config.enabled === true && !!(config.token || config.grant);
}

// Whether `now` is still the link that `start` was.
export function sameLink(start, now) {
  return (
    now.enabled === true &&
    now.generation === start.generation &&
    (now.token ?? null) === (start.token ?? null) &&
    (now.grant?.payload ?? null) === (start.grant?.payload ?? null)
  );
}

// The link as it holds now: the stored record, a band grant in place of
// a device token, a device code read-only.
export async function currentLink(storage) {
  // Both records in one read: every request of a round asks for the link.
  const [cloud, bridge] = await storage.getMany(['cloud', 'bridge-setlist']);
  const record = cloud || { generation: 0 };
  if (record.enabled === false) return record;
  const grant = bridge?.grant;
  if (grant) {
    const { token: _token, ...rest } = record;
    return { ...rest, enabled: true, browser: true, grant, read_only: claimsOf(grant)?.writable !== true };
  }
  return record.token ? { ...record, read_only: true } : record;
}
