// The setlist's member profile in a LAN browser outside local mode: the
// identity from the stored grant and password record, the online copy and
// the journal relayed through the band device's bridge session.

import { browserIdentity, storedTicket } from './browser-identity.js';
import { createProfileController } from './controller.js';
import { jsonStorage } from './json-storage.js';
import { relayedJournal, relayedTransport } from './relayed-transport.js';
import { defaultPreferences, setlistData } from './setlist-defaults.js';
import { profilePanel } from './status-panel.js';
import { uiTexts } from './ui-texts.js';

// `records`: the browser runtime's storage (`get` by key); `bridge`: its
// device bridge session; `status`: gets every status text.
export function startBrowserProfile({ records, bridge, status, container }) {
  const password = async () => records.get('web-password-setlist');
  const access = async () => storedTicket(await password());
  const page = () => window.DivadiSetlistPreferences || null;
  let panel = null;
  const controller = createProfileController({
    storage: jsonStorage(),
    transport: relayedTransport(bridge, access),
    identity: async () => browserIdentity(await records.get('bridge-setlist'), await password(), Date.now()),
    lan: relayedJournal(bridge, access),
    app: 'setlist',
    seed: () => setlistData(defaultPreferences()),
    apply: (values, member) => {
      if (page()) page().applyProfile(values, member);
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
  return controller;
}
