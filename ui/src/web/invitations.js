// An invitation in the LAN page's address: an online code pairs at once, a
// pairing code waits as the pending record. Either leaves the address bar.

import { pendingPairing } from './entry-rules.js';
import { onlineFragment } from './cloud.js';
import { pairingFragment } from './bridge-rules.js';
import { pendingKey } from './pairing-rules.js';

const clearAddress = () => history.replaceState(history.state, '', location.pathname + location.search);

async function takeInvitation(storage, pairOnline) {
  const fragment = location.hash;
  const online = onlineFragment(fragment);
  const code = online ? null : pairingFragment(fragment, 'setlist');
  if (!online && !code) return;
  clearAddress();
  if (online) return pairOnline(online);
  await storage.update(pendingKey, () => pendingPairing(code, code, Date.now()));
}

// Takes the address's invitation now and on every change of it, then
// resumes the pairing; a failure is told and the address cleared.
export function watchInvitations(storage, link, tell) {
  const invitation = () =>
    takeInvitation(storage, link.pairOnline)
      .then(link.resumeOrReconnect)
      .catch((error) => {
        clearAddress();
        tell(error);
      });
  window.addEventListener('hashchange', invitation);
  invitation();
}
