// Which release the page offers and when it checks again. Pure.

import { makerOrigin } from '../lib/maker-origin.js';

export const answerLifetime = 6 * 60 * 60 * 1000;
export const failureLifetime = 10 * 60 * 1000;
const fileName = /^[A-Za-z0-9_][A-Za-z0-9_.-]*\.(?:apk|exe|zip)$/;

// An HTTPS address of the maker's site under /downloads/ with a plain file
// name of ours.
export function isOfferedUrl(url) {
  const prefix = makerOrigin + '/downloads/';
  if (typeof url !== 'string' || !url.startsWith(prefix)) return false;
  const name = url.slice(prefix.length);
  return fileName.test(name) && !name.includes('..');
}

export function offeredRelease(state) {
  const release = state && state.status === 'available' ? state.release : null;
  return release && isOfferedUrl(release.url) ? release : null;
}

// Whether an automatic check may run: 6 hours after a good answer, 10
// minutes after a failure; `last` is {at, failed} or null.
export function autoCheckDue(last, now) {
  if (!last) return true;
  return now - last.at >= (last.failed ? failureLifetime : answerLifetime);
}

export function sizeText(bytes) {
  return (Number(bytes) / 1048576).toFixed(1) + ' MB.';
}
