// `createProfileController`: the member profile of one app on a page. It
// finds out who the user is, records the user's preference changes as
// edits, applies the profile to the screens, syncs it online and shares
// the journal over the band Wi-Fi. Every wait is followed by a check that
// the identity it was asked for still holds.

import { MemberProfileReplica } from './replica.js';
import { statusText } from './status-text.js';
import { texts } from './texts.js';
import { canonical, hollow, isObject, tree } from './tree.js';
import { uiTexts } from './ui-texts.js';

export const syncDelayMs = 350;
export const syncEveryMs = 15_000;
export const shareEveryMs = 5_000;

function sameIdentity(a, b) {
  return Boolean(a && b && a.namespace === b.namespace && a.member === b.member);
}

function validIdentity(value) {
  return isObject(value) && typeof value.namespace === 'string' && typeof value.member === 'string' && value.namespace && value.member
    ? { namespace: value.namespace, member: value.member }
    : null;
}

function asleep() {
  const watch = window.DivadiActivity;
  return Boolean(watch && watch.sleeping);
}

// One run at a time; a request during a run queues one more.
function serial(run) {
  let running = null;
  let again = false;
  const go = async () => {
    if (running) {
      again = true;
      return running;
    }
    running = (async () => {
      do {
        again = false;
        await run();
      } while (again);
    })().finally(() => (running = null));
    return running;
  };
  return go;
}

export function createProfileController(options) {
  const { storage, transport, identity, lan = null, app = 'setlist', seed = () => null, apply = () => {} } = options;
  const { onChange = () => {}, onStatus = () => {}, recoveryLimit, identityChangedText = uiTexts.identityChanged } = options;
  let current = null;
  let context = 0;
  let lookedUp = -1;
  let closed = false;
  let applying = false;
  let lastApplied = null;
  let lastSent = null;
  let switching = Promise.resolve();
  let timer = null;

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

  function onEvent({ status, snapshot }) {
    if (snapshot.member && snapshot.data) applyChanged(snapshot);
    onStatus({ ...status, text: statusText(status) });
  }

  const replica = new MemberProfileReplica({ storage, transport, onEvent, recoveryLimit });

  async function switchTo() {
    const asked = context;
    let found = null;
    try {
      found = validIdentity(await identity());
    } catch {}
    if (asked !== context) return;
    lookedUp = asked;
    if (!found) {
      if (current) {
        current = null;
        lastSent = null;
        replica.clearIdentity();
      }
      return;
    }
    if (sameIdentity(found, current)) return;
    current = found;
    lastSent = null;
    lastApplied = null;
    await replica.setIdentity(found.namespace, found.member);
    if (asked !== context || replica.snapshot().revision !== null) return;
    let offered = null;
    try {
      offered = await seed(found);
    } catch {}
    if (asked === context && isObject(offered) && !hollow(offered)) await replica.seed(offered);
  }

  function observe() {
    switching = switching.then(switchTo).catch(() => {});
    return switching;
  }

  const shareLan = serial(async () => {
    const at = current;
    if (!lan || !at || closed) return;
    let frame;
    try {
      frame = replica.exportLan();
    } catch {
      return;
    }
    const text = canonical(frame);
    try {
      const answer = await lan.exchange(at, text === lastSent ? null : frame);
      if (!sameIdentity(at, current)) return;
      lastSent = text;
      await replica.ingestLan(answer);
    } catch {}
  });

  async function sync() {
    if (closed || asleep() || document.hidden) return;
    await observe();
    if (!current) return;
    try {
      await replica.sync();
    } catch {}
    await shareLan();
  }

  function schedule() {
    clearTimeout(timer);
    timer = setTimeout(sync, syncDelayMs);
  }

  async function edit(field, value) {
    const at = current;
    if (!at) throw new Error(texts.noIdentity);
    await replica.edit('preferences', [app, field], value);
    shareLan();
    schedule();
  }

  // After a login or a renewal the member is looked up again; an edit made
  // meanwhile waits for that instead of being lost and then undone by the
  // profile applied back.
  function memberKnown() {
    if (current) return switching;
    return lookedUp === context ? null : observe();
  }

  function onPreferenceEdit(event) {
    const detail = isObject(event.detail) ? event.detail : {};
    if (applying || (detail.app && detail.app !== app) || typeof detail.field !== 'string') return;
    const known = memberKnown();
    if (!known) return;
    known
      .then(() => {
        if (current && (!detail.owner || detail.owner === current.member)) return edit(detail.field, detail.value);
      })
      .catch(() => {});
  }

  function recovery() {
    return replica.snapshot().recovery.slice().reverse();
  }

  // `index` counts from the newest record.
  async function restoreRecovery(index) {
    const at = current;
    if (!at) throw new Error(texts.noIdentity);
    const record = recovery()[index];
    if (!record) throw new Error(uiTexts.recoveryMissing);
    const own = record.data && isObject(record.data.preferences) ? record.data.preferences[app] : null;
    const edits = record.patches
      ? record.patches.map((patch) => [patch.section, patch.path, patch.remove ? undefined : patch.value])
      : Object.keys(isObject(own) ? own : {}).map((field) => ['preferences', [app, field], own[field]]);
    for (const [section, path, value] of edits) {
      if (!sameIdentity(at, current)) throw new Error(identityChangedText);
      await replica.edit(section, path, value);
    }
    if (!sameIdentity(at, current)) throw new Error(identityChangedText);
    schedule();
  }

  function accessChanged() {
    context += 1;
    current = null;
    lastSent = null;
    replica.clearIdentity();
    schedule();
  }

  function visible() {
    if (document.visibilityState === 'visible') sync();
  }

  const listeners = [
    ['divadi-preference-edit', onPreferenceEdit],
    ['divadi-access-changed', accessChanged],
    ['online', sync],
    ['divadi-wake', sync],
  ];
  for (const [name, listener] of listeners) window.addEventListener(name, listener);
  document.addEventListener('visibilitychange', visible);
  const every = setInterval(sync, syncEveryMs);
  const sharing = setInterval(shareLan, shareEveryMs);

  function close() {
    closed = true;
    clearTimeout(timer);
    clearInterval(every);
    clearInterval(sharing);
    for (const [name, listener] of listeners) window.removeEventListener(name, listener);
    document.removeEventListener('visibilitychange', visible);
  }

  const ready = observe();
  return {
    ready,
    current: () => (current ? { ...current } : null),
    observe,
    sync,
    schedule,
    shareLan,
    edit,
    restoreRecovery,
    recovery,
    snapshot: () => replica.snapshot(),
    close,
  };
}
