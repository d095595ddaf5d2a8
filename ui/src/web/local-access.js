// Local mode's access: the page came from a band device over plain HTTP,
// and the device takes the signed ticket of the address fragment in return
// for a session cookie. The ticket never stays in the address or in memory.

import { makerOrigin } from './constants.js';
import { isLocalMode, maxAnswerChars, texts, ticketOf } from './local-rules.js';

export const localLoginUrl = `${makerOrigin}/apps/zezododa/`;
const revisionKey = 'divadi-local-session';
const logoutPendingKey = 'divadi-web-local-logout-pending';

export function isLocalSetlist() {
  return isLocalMode(location.protocol, window.DIVADI_LOCAL_SETLIST);
}

export function localSessionRevision() {
  try {
    return localStorage.getItem(revisionKey) ?? '';
  } catch {
    return '';
  }
}

// A same-origin JSON request to the device's local API.
export async function localJson(path, options = {}, timeoutMs = 5_000) {
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), timeoutMs);
  try {
    const answer = await fetch(path, { ...options, credentials: 'same-origin', cache: 'no-store', redirect: 'error', signal: abort.signal });
    const text = await answer.text();
    if (text.length > maxAnswerChars) throw new Error(texts.tooLarge);
    let value;
    try {
      value = JSON.parse(text);
    } catch {
      throw new Error(texts.notJson);
    }
    if (!answer.ok) throw new Error(typeof value?.error === 'string' && value.error ? value.error : texts.refused);
    return value;
  } finally {
    clearTimeout(timer);
  }
}

export function readLocalStatus() {
  if (localStorage.getItem(logoutPendingKey)) return Promise.reject(new Error(texts.logoutPending));
  return localJson('/local/status');
}

// Hands over a ticket of the address, then reads the status; answers
// {status, error}.
export async function prepareLocalAccess() {
  let error = '';
  const fragment = location.hash;
  if (fragment.startsWith('#local=')) {
    history.replaceState(history.state, '', location.pathname + location.search);
    try {
      await localJson('/local/session', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ ticket: ticketOf(fragment) }),
      }, 10_000);
      localStorage.setItem(revisionKey, `${Date.now()}-${Math.random()}`);
      window.dispatchEvent(new Event(revisionKey));
    } catch (failure) {
      error = failure.message;
    }
  }
  try {
    return { status: await readLocalStatus(), error };
  } catch (failure) {
    return { status: null, error: error || failure.message };
  }
}
