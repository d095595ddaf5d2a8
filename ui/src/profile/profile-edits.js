// The user's changes to the member profile: a preference edited on a
// screen, and a kept recovery record applied again, edit by edit while its
// member still holds.

import { sameIdentity } from './identity-watch.js';
import { texts } from './texts.js';
import { isObject } from './tree.js';
import { uiTexts } from './ui-texts.js';

// The edits that bring a recovery record back: its patches, or this app's
// preferences it kept.
function recoveryEdits(record, app) {
  const own = record.data && isObject(record.data.preferences) ? record.data.preferences[app] : null;
  return record.patches
    ? record.patches.map((patch) => [patch.section, patch.path, patch.remove ? undefined : patch.value])
    : Object.keys(isObject(own) ? own : {}).map((field) => ['preferences', [app, field], own[field]]);
}

// `changed()` shares and syncs after an edit, `schedule()` syncs soon.
export function createProfileEdits({ app, replica, watch, applier, changed, schedule, identityChangedText }) {
  async function edit(field, value) {
    const at = watch.current();
    if (!at) throw new Error(texts.noIdentity);
    await replica.edit('preferences', [app, field], value);
    changed();
  }

  function onPreferenceEdit(event) {
    const detail = isObject(event.detail) ? event.detail : {};
    if (applier.applying() || (detail.app && detail.app !== app) || typeof detail.field !== 'string') return;
    const known = watch.memberKnown();
    if (!known) return;
    known
      .then(() => {
        const current = watch.current();
        if (current && (!detail.owner || detail.owner === current.member)) return edit(detail.field, detail.value);
      })
      .catch(() => {});
  }

  function recovery() {
    return replica.snapshot().recovery.slice().reverse();
  }

  // `index` counts from the newest record.
  async function restoreRecovery(index) {
    const at = watch.current();
    if (!at) throw new Error(texts.noIdentity);
    const record = recovery()[index];
    if (!record) throw new Error(uiTexts.recoveryMissing);
    for (const [section, path, value] of recoveryEdits(record, app)) {
      if (!sameIdentity(at, watch.current())) throw new Error(identityChangedText);
      await replica.edit(section, path, value);
    }
    if (!sameIdentity(at, watch.current())) throw new Error(identityChangedText);
    schedule();
  }

  return { edit, onPreferenceEdit, recovery, restoreRecovery };
}
