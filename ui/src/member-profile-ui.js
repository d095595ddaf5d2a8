// The member profile controller with its transports through the native
// program, as `window.DivadiMemberProfileUi`.

import { createProfileController } from './profile/controller.js';
import { nativeJournal, nativeTransport } from './profile/native-transport.js';

window.DivadiMemberProfileUi = { createProfileController, nativeTransport, nativeJournal };
