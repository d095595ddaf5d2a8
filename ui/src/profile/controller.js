// `createProfileController`: the member profile of one app on a page. It
// finds out who the user is, records the user's preference changes as
// edits, applies the profile to the screens, syncs it online and shares
// the journal over the band Wi-Fi. Every wait is followed by a check that
// the identity it was asked for still holds.

import { createIdentityWatch } from './identity-watch.js';
import { createLanShare } from './lan-share.js';
import { createApplier } from './profile-apply.js';
import { createProfileEdits } from './profile-edits.js';
import { MemberProfileReplica } from './replica.js';
import { statusText } from './status-text.js';
import { uiTexts } from './ui-texts.js';

export const syncDelayMs = 350;
export const syncEveryMs = 15_000;
export const shareEveryMs = 5_000;

function asleep() {
  const watch = window.DivadiActivity;
  return Boolean(watch && watch.sleeping);
}

// The replica with the pieces around it: the screens it applies to, the
// member it belongs to and the band Wi-Fi it is shared over.
function profileParts(options, closed) {
  const { storage, transport, identity, lan = null, app = 'setlist', seed = () => null, apply = () => {} } = options;
  const { onChange = () => {}, onStatus = () => {}, recoveryLimit } = options;
  const applier = createApplier({ app, apply, onChange });
  const onEvent = ({ status, snapshot }) => {
    if (snapshot.member && snapshot.data) applier.applyChanged(snapshot);
    onStatus({ ...status, text: statusText(status) });
  };
  const replica = new MemberProfileReplica({ storage, transport, onEvent, recoveryLimit });
  const sharing = createLanShare({ lan, replica, current: () => watch.current(), closed });
  const watch = createIdentityWatch({
    identity,
    replica,
    seed,
    left: sharing.forget,
    entered: () => {
      sharing.forget();
      applier.forget();
    },
  });
  return { app, applier, replica, shareLan: sharing.share, watch };
}

export function createProfileController(options) {
  const { identityChangedText = uiTexts.identityChanged } = options;
  let closed = false;
  let timer = null;
  const { app, applier, replica, shareLan, watch } = profileParts(options, () => closed);
  const { observe } = watch;

  async function sync() {
    if (closed || asleep() || document.hidden) return;
    await observe();
    if (!watch.current()) return;
    try {
      await replica.sync();
    } catch {}
    await shareLan();
  }

  function schedule() {
    clearTimeout(timer);
    timer = setTimeout(sync, syncDelayMs);
  }

  const changed = () => {
    shareLan();
    schedule();
  };
  const edits = createProfileEdits({ app, replica, watch, applier, changed, schedule, identityChangedText });

  function accessChanged() {
    watch.accessChanged();
    schedule();
  }

  function visible() {
    if (document.visibilityState === 'visible') sync();
  }

  const listeners = [
    ['divadi-preference-edit', edits.onPreferenceEdit],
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
  const current = watch.current;
  return {
    ready,
    current: () => (current() ? { ...current() } : null),
    observe,
    sync,
    schedule,
    shareLan,
    edit: edits.edit,
    restoreRecovery: edits.restoreRecovery,
    recovery: edits.recovery,
    snapshot: () => replica.snapshot(),
    close,
  };
}
