// Who uses the desktop program: the member of the online profile the native
// side answers for, kept per device id so that a start without internet
// still knows it. The first identity this device saw marks whose page
// preferences may seed a new profile.

import { onlineTag } from './rules.js';
import { isObject } from './tree.js';

export const migrationKey = 'setlist-profile-migration-v1';

export function identityKey(deviceId) {
  return 'setlist-profile-identity:' + encodeURIComponent(deviceId);
}

// The envelope of a `member-profile/cloud` GET reply, offline ones too.
export function identityOfReply(reply) {
  if (!isObject(reply)) return null;
  const envelope = [reply.value, reply.cached, reply.envelope].find((value) => isObject(value) && value.protocol === onlineTag);
  if (!envelope) return null;
  const { namespace, member } = envelope;
  const fine = typeof member === 'string' && [...member].length >= 1 && [...member].length <= 160 && typeof namespace === 'string' && namespace;
  return fine ? { namespace, member } : null;
}

function readStored(store, key) {
  try {
    const value = JSON.parse(store.getItem(key));
    return isObject(value) && typeof value.namespace === 'string' && typeof value.member === 'string' ? value : null;
  } catch {
    return null;
  }
}

function write(store, key, value) {
  try {
    store.setItem(key, JSON.stringify(value));
  } catch {}
}

export function desktopIdentity({ api, read, store = window.localStorage }) {
  const deviceId = () => {
    const state = read();
    return state && state.identity && typeof state.identity.id === 'string' ? state.identity.id : '';
  };
  window.addEventListener('divadi-access-changed', () => {
    const id = deviceId();
    try {
      if (id) store.removeItem(identityKey(id));
    } catch {}
  });
  return {
    async identity() {
      const id = deviceId();
      if (!id) return null;
      const known = readStored(store, identityKey(id));
      if (known) return { namespace: known.namespace, member: known.member };
      let found = null;
      try {
        found = identityOfReply(await api('member-profile/cloud', { method: 'GET' }));
      } catch {}
      if (!found) return null;
      if (!readStored(store, migrationKey)) write(store, migrationKey, { ...found, at: Date.now() });
      write(store, identityKey(id), { ...found, verifiedAt: Date.now() });
      return found;
    },
    // The page's own preferences seed only the profile of the first
    // identity this device saw.
    migrates(identity) {
      const marker = readStored(store, migrationKey);
      return Boolean(marker && marker.namespace === identity.namespace && marker.member === identity.member);
    },
  };
}
