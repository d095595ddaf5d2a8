// The setlist's member profile through the native program: who the user is,
// how their preferences seed a new profile, where the profile is applied
// and how its state is shown.

import { createProfileController } from './controller.js';
import { desktopIdentity } from './desktop-identity.js';
import { jsonStorage } from './json-storage.js';
import { nativeJournal, nativeTransport } from './native-transport.js';
import { defaultPreferences, setlistData } from './setlist-defaults.js';
import { profilePanel } from './status-panel.js';
import { uiTexts } from './ui-texts.js';

function preferences() {
  return window.DivadiSetlistPreferences || null;
}

export function startSetlistProfile({ api, read, status, container }) {
  const who = desktopIdentity({ api, read });
  let panel = null;
  const controller = createProfileController({
    storage: jsonStorage(),
    transport: nativeTransport(api),
    identity: () => who.identity(),
    lan: nativeJournal(api),
    app: 'setlist',
    seed: (identity) => {
      const page = preferences();
      return setlistData(page && who.migrates(identity) ? page.profile() : defaultPreferences());
    },
    apply: (values, member) => {
      const page = preferences();
      if (page) page.applyProfile(values, member);
    },
    onStatus: (next) => {
      if (panel) panel.show(next);
      if (typeof status === 'function') status(next.text);
    },
    identityChangedText: uiTexts.identityChangedDesktop,
  });
  panel = profilePanel({ container, controller, confirmText: uiTexts.confirmDesktop });
  controller.ready.then(() => controller.schedule());
  window.DivadiSetlistProfile = controller;
  return controller;
}
