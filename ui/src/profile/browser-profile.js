// The setlist's member profile in a LAN browser. Outside local mode the
// identity comes from the stored grant and password record, the journal is
// relayed through the band device's bridge session, and so is the online
// copy, or it is asked of the maker's service directly when no device can
// relay; in local mode the device's local API answers all three.

import { browserIdentity, storedTicket } from './browser-identity.js';
import { createProfileController } from './controller.js';
import { directTransport } from './direct-transport.js';
import { jsonStorage } from './json-storage.js';
import { localIdentity, localJournal, localTransport } from './local-transport.js';
import { relayedJournal, relayedOrDirect } from './relayed-transport.js';
import { defaultPreferences, setlistData } from './setlist-defaults.js';
import { profilePanel } from './status-panel.js';
import { uiTexts } from './ui-texts.js';

// `records`: the browser runtime's storage (`get` by key, `identity` for
// the browser key); `bridge`: its device bridge session; `status`: gets
// every status text; `pageReady` settles once the page's preferences are
// there: a profile applied before is held until then.
export function startBrowserProfile({ records, bridge, status, container, localMode = false, pageReady = Promise.resolve() }) {
  const password = async () => records.get('web-password-setlist');
  const access = async () => storedTicket(await password());
  const roads = localMode
    ? { transport: localTransport(bridge), lan: localJournal(bridge), identity: () => localIdentity(bridge) }
    : {
        transport: relayedOrDirect(bridge, access, directTransport(records)),
        lan: relayedJournal(bridge, access),
        identity: async () => browserIdentity(await records.get('bridge-setlist'), await password(), Date.now()),
      };
  const page = () => window.DivadiSetlistPreferences || null;
  let held = null;
  pageReady.then(() => {
    if (held && page()) page().applyProfile(...held);
    held = null;
  });
  let panel = null;
  const controller = createProfileController({
    storage: jsonStorage(),
    ...roads,
    app: 'setlist',
    seed: () => setlistData(defaultPreferences()),
    apply: (values, member) => {
      if (page()) page().applyProfile(values, member);
      else held = [values, member];
    },
    onChange: (snapshot) => {
      const detail = { namespace: snapshot.namespace, member: snapshot.member, revision: snapshot.revision };
      window.dispatchEvent(new CustomEvent('divadi-setlist-profile', { detail }));
    },
    onStatus: (next) => {
      if (panel) panel.show(next);
      if (next.error && next.state !== 'ready') {
        window.dispatchEvent(new CustomEvent('divadi-setlist-profile-error', { detail: { message: next.error } }));
      }
      if (typeof status === 'function') status(next.text);
    },
  });
  panel = profilePanel({ container, controller, confirmText: uiTexts.confirm });
  if (bridge && typeof bridge.addEventListener === 'function') {
    bridge.addEventListener('status', () => {
      if (bridge.ready) controller.schedule();
    });
  }
  controller.ready.then(() => controller.schedule());
  window.DivadiSetlistProfile = controller;
  return controller;
}
