// The band's bridge endpoints as the maker's directory knows them, asked
// with the stored grant at most once a minute; a failure is ignored, as
// the stored endpoints still serve.

import { directoryEndpoints, directoryProofText, withFound } from './bridge-rules.js';
import { grantRequest } from './grant-request.js';

export const discoverySpacingMs = 60_000;
export const directoryTimeoutMs = 4_000;
const mostDirectoryChars = 40_000;

async function directoryAnswer(storage, service, record, signal) {
  const identity = await storage.identity();
  const answer = await grantRequest('/api/bandapp/v1/browser/directory', {
    identity,
    grant: record.grant,
    proofText: (signature) => directoryProofText({ service, browser: identity.id, ...signature }),
    signal,
  });
  const reply = await answer.text();
  if (!answer.ok || reply.length > mostDirectoryChars) return null;
  return directoryEndpoints(JSON.parse(reply), record, service);
}

// Merges the endpoints the maker's directory knows for the stored band into
// the bridge's record and the password sign-in's, while the grant they were
// asked with is still the stored one.
export async function discoverEndpoints(storage, recordKey, service, signal) {
  const record = await storage.get(recordKey);
  if (!record?.grant) return;
  const found = await directoryAnswer(storage, service, record, signal);
  if (!found) return;
  let merged = null;
  await storage.update(recordKey, (old) => {
    const same = old?.root === record.root && old?.namespace === record.namespace && old?.grant?.payload === record.grant.payload;
    if (!same) return old;
    merged = withFound(old.endpoints, found);
    return { ...old, endpoints: merged };
  });
  if (!merged) return;
  await storage.update(`web-password-${service}`, (old) =>
    old && old.root === record.root && old.namespace === record.namespace ? { ...old, endpoints: merged } : old,
  );
  window.dispatchEvent(new Event('divadi-endpoints-changed'));
}

// `lookup(signal)` runs one lookup; `start()` runs one unless one runs or
// the last began within the spacing, `abort()` ends the running one.
export function createDirectoryLookup(lookup) {
  let running = null;
  let last = -Infinity;
  return {
    start() {
      const now = Date.now();
      if (running || now - last < discoverySpacingMs) return;
      last = now;
      const abort = new AbortController();
      const timer = setTimeout(() => abort.abort(), directoryTimeoutMs);
      running = { abort };
      lookup(abort.signal)
        .catch(() => {})
        .finally(() => {
          clearTimeout(timer);
          running = null;
        });
    },
    abort: () => running?.abort.abort(),
  };
}
