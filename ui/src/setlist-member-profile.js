// The setlist's member profile: `window.initNativeSetlistMemberProfile`
// for the desktop page, started by the page shell once the first state is
// shown, and `window.initSetlistMemberProfile` for a LAN browser, started
// by the browser entry with its storage and bridge session.

import { $ } from './lib/dom.js';
import { startBrowserProfile } from './profile/browser-profile.js';
import { startSetlistProfile } from './profile/desktop-profile.js';

window.initNativeSetlistMemberProfile = (options) => startSetlistProfile({ ...options, container: $('settingsWorkspace') });
window.initSetlistMemberProfile = (options) => startBrowserProfile({ ...options, container: $('settingsWorkspace') });
