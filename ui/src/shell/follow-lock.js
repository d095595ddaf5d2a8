// While this device follows the band live the song choice is the band's:
// stepping, the set choice and the song buttons offer none of the page's
// own. Every render that sets them asks here, so they stay locked whatever
// order the follow state, the library and a song change arrive in. The
// band-network screen (the LAN page's banner, the desktop's peer controls)
// tells the follow state; the `following-live` class marks it for the
// styles.

import { page } from './page-state.js';

// The song choice's controls beside the song buttons.
export const choiceIds = ['previous', 'next', 'readerPrevious', 'readerNext', 'setSelect'];

export function followsLive() {
  return page.followingLive;
}

// `own`: whether the page's own state disables the control.
export function choiceDisabled(own) {
  return page.followingLive || own;
}

// Answers whether the follow state changed.
export function recordFollowing(live) {
  document.body.classList.toggle('following-live', live);
  if (live === page.followingLive) return false;
  page.followingLive = live;
  return true;
}
