// The replica's storage over the browser's local storage: JSON texts read
// back as prototype-free trees. Storage that refuses (private windows,
// full storage) reads as empty and keeps nothing.

import { readJson } from './tree.js';

function read(store, key) {
  try {
    const text = store.getItem(key);
    return text === null ? null : readJson(text);
  } catch {
    return null;
  }
}

export function jsonStorage(store = window.localStorage) {
  return {
    get: async (key) => read(store, key),
    async update(key, change) {
      const value = change(read(store, key));
      try {
        store.setItem(key, JSON.stringify(value));
      } catch {}
      return value;
    },
  };
}
