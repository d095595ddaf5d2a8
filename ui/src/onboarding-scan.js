// The invitation scanner of the browser web app, as
// `window.DivadiOnboardingScan(done)`: answers { open }; `done` gets the
// scanned address text.

import { createInvitationScanner } from './onboarding/invitation-scanner.js';

window.DivadiOnboardingScan = createInvitationScanner;
