// The member profile applied to the app's screens: only when this app's
// preferences, the mix preferences or the mix profiles changed, and never
// an empty profile that was never synced.

import { canonical, hollow, isObject, tree } from './tree.js';

export function createApplier({ app, apply, onChange }) {
  let applying = false;
  let lastApplied = null;

  function applyChanged(snapshot) {
    const preferences = snapshot.data.preferences;
    const own = isObject(preferences[app]) ? preferences[app] : Object.create(null);
    const key = canonical([snapshot.namespace, snapshot.member, own, preferences.mix || null, snapshot.data.mix_profiles]);
    if (key === lastApplied || (snapshot.revision === null && hollow(own))) return;
    lastApplied = key;
    applying = true;
    try {
      apply(tree(own), snapshot.member);
    } finally {
      applying = false;
    }
    onChange(snapshot);
  }

  // `applying()`: true while the screens take the profile, whose changes
  // are then no edits of the user's.
  return { applyChanged, applying: () => applying, forget: () => (lastApplied = null) };
}
