// Which release the page offers and when it checks again. Pure.

import { makerOrigin } from '../lib/maker-origin.js';
import { sameJson } from '../lib/same-json.js';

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

// Whether the download's reply is the confirmed release, saved where the
// reply says: its size and version, and the release itself with only the
// saved path added.
export function isConfirmedDownload(reply, release) {
  if (!reply || typeof reply.path !== 'string' || reply.path === '') return false;
  if (reply.size !== release.size || reply.version !== release.version) return false;
  const saved = reply.release;
  if (!saved || typeof saved !== 'object' || saved.path !== reply.path) return false;
  return sameJson({ ...release, path: reply.path }, saved);
}
