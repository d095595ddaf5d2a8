// `action` runs one changing action at a time and shows its outcome;
// `refresh` and `requestSync` read the state and ask for a sync when
// nothing else runs.

import { messageOf, setText } from '../lib/dom.js';
import { unreachable } from './native-bridge.js';
import { api, asleep } from './native-road.js';
import { page } from './page-state.js';
import { render } from './render.js';
import { viewOf } from './road-rules.js';

// Requests are numbered as they are asked, so that a screen that reads
// part of the state on its own can tell which of two answers is newer.
let asks = 0;
let dataAsked = 0;
let refreshing = false;
let syncing = false;

export function ask() {
  asks += 1;
  return asks;
}

export function viewAsked() {
  return dataAsked;
}

function take(reply, asked) {
  page.data = viewOf(reply);
  dataAsked = asked;
}

// A failed action is never repeated: the state is read again so that the
// page shows what holds, and the user decides.
export async function action(path, body) {
  if (page.busy) return undefined;
  page.refreshEpoch += 1;
  page.busy = true;
  try {
    const asked = ask();
    const asking = api(path, body);
    render();
    const reply = await asking;
    take(reply, asked);
    setText('notice', reply && typeof reply.warning === 'string' ? reply.warning : '');
    return reply;
  } catch (error) {
    setText('notice', messageOf(error, unreachable));
    try {
      const again = ask();
      take(await api('state'), again);
    } catch {}
    return undefined;
  } finally {
    page.pendingLink = null;
    page.busy = false;
    render();
  }
}

export function step(direction) {
  action('song/step', { direction });
}

// An answer that raced an action is dropped: the action's reply is newer.
export async function refresh() {
  if (refreshing || asleep() || page.busy) return;
  refreshing = true;
  const started = page.refreshEpoch;
  try {
    const asked = ask();
    const reply = await api('state');
    if (started !== page.refreshEpoch || page.busy) return;
    take(reply, asked);
    render();
  } finally {
    refreshing = false;
  }
}

export function requestSync() {
  if (asleep() || syncing) return;
  syncing = true;
  api('sync/now')
    .catch(() => {})
    .then(() => {
      syncing = false;
    });
}
