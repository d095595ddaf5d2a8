// The member profile of the LAN page: `setlist-member-profile.js` loads
// beside the runtime and gets this browser's storage, its bridge session,
// whether the page runs in local mode and `pageReady`, which settles once
// the page's screens (and so its preferences) are there.
// Its status text stays on "setlistProfileStatus" while that line shows no
// error. A profile that cannot start leaves the page as it is.

import { uiTexts } from '../profile/ui-texts.js';
import { loadStartScripts } from './start-scripts.js';

function statusLine(text) {
  const line = document.getElementById('setlistProfileStatus');
  if (line && line.classList.contains('hidden')) line.textContent = text;
}

export async function startMemberProfile({ storage, bridge, localMode, pageReady }) {
  try {
    await loadStartScripts(['setlist-member-profile']);
    return window.initSetlistMemberProfile({ records: storage, bridge, localMode, status: statusLine, pageReady });
  } catch {
    console.info(uiTexts.notStarted);
    return null;
  }
}
