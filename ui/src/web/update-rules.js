// Where the web app's service worker lives and when a page takes part in
// app updates. No DOM, no window.

export const workerScope = '/apps/';

// Only a page of the maker's web app (under /apps/) has a worker to run: a
// page that a band device serves registers none.
export function managesUpdates(pathname) {
  return String(pathname).startsWith(workerScope);
}

// The worker's address for a module loaded from `moduleAddress`: with the
// query "?code=" and the 16 hex digits of an /apps/code/<digits>/ address.
export function workerAddress(moduleAddress) {
  const match = /\/apps\/code\/([0-9a-f]{16})\//.exec(new URL(moduleAddress).pathname);
  return match ? `/apps/sw.js?code=${match[1]}` : '/apps/sw.js';
}

// Whether a new version may reload the page at once: the user has not
// touched it and nothing is in progress or open.
export function reloadsAtOnce({ interacted, busy, lyricsOpen, editorOpen }) {
  return !interacted && !busy && !lyricsOpen && !editorOpen;
}

// Whether the worker's answer to "divadi-offline-ready" says this page's
// app is stored: `ready` and a 16-hex-digit hash, the one in the page's
// /apps/code/<digits>/ address when it has one.
export function offlineAnswerFits(answer, pathname) {
  if (answer?.ready !== true || typeof answer.hash !== 'string' || !/^[0-9a-f]{16}$/.test(answer.hash)) return false;
  const code = /^\/apps\/code\/([0-9a-f]{16})\//.exec(String(pathname));
  return !code || code[1] === answer.hash;
}
