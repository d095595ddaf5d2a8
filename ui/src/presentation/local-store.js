// Browser storage that may be missing or refuse (private windows, full
// storage): reads then give null and writes are dropped.

export function stored(key) {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function keep(key, value) {
  try {
    window.localStorage.setItem(key, value);
  } catch {}
}

// A change the user made, offered to the member profile.
export function preferenceEdit(field, value, more) {
  window.dispatchEvent(new CustomEvent('divadi-preference-edit', { detail: { app: 'setlist', field, value, ...more } }));
}
