// The onboarding screen of the desktop page, as `window.DivadiOnboarding`:
// `parse` reads an invitation or join-request address, `init` builds the
// band access section (with `nativeAccess`; else only a hidden section).

import { el } from './lib/dom.js';
import { parse } from './onboarding/address.js';
import { initBandAccess } from './onboarding/band-access.js';

function init(options = {}) {
  if (!options.nativeAccess) {
    const section = el('section', { id: 'onboardingSection', className: 'onboarding hidden' });
    return { section, refresh() {}, stop() {} };
  }
  return initBandAccess(options);
}

window.DivadiOnboarding = { parse, init };
