// The assistant's cross-app requests in a browser: the setlist app is this
// page itself, so its reads, small actions and proposals are answered here;
// a proposal is executed only with its ticket (see cross-tickets.js).
//
// The mixer app's requests go out through a second bridge, to the mixer
// service of the band, made when first needed; it sleeps with the page and
// is let go when the page is hidden, and every pending proposal with it.
//
// `createCross({primary, library, api, read, follow, sync, openBridge,
// asleep, now})`: `primary` the page's bridge, `library` the browser library
// (`digest()`), `api(path, body)` the page's show API, `read()` the state
// view (or its promise), `follow(flag)` the follow choice, `sync()` an
// exchange and a wake, `openBridge(service)` a new bridge to that service.

import { texts } from './cross-texts.js';
import { createTickets } from './cross-tickets.js';
import { bridgeIdentity, createMixerLink } from './mixer-link.js';
import { exactly, proposalOf, readAnswer, smallAnswer } from './page-answers.js';

export { stepIndex } from './page-answers.js';

const fail = (text) => Promise.reject(new Error(text));

// Where the show stands: a ticket counts only while this holds.
async function showFence(view, library) {
  const state = await view();
  return JSON.stringify([state.current ?? null, state.current_index ?? null, state.active_set ?? null, state.network?.following_live === true, await library.digest()]);
}

function followPage(events, mixer, tickets) {
  events.addEventListener('divadi-idle', () => {
    tickets.clear();
    mixer.suspend(true);
  });
  events.addEventListener('divadi-wake', () => mixer.suspend(false));
  events.addEventListener('pagehide', () => {
    tickets.clear();
    mixer.disconnect();
  });
}

export function createCross({
  primary,
  library,
  api,
  read,
  follow,
  sync,
  openBridge = null,
  asleep = () => false,
  now = () => Date.now(),
  events = globalThis.window ?? new EventTarget(),
}) {
  const mixer = createMixerLink({ primary, openBridge, events });
  const identity = () => JSON.stringify([bridgeIdentity(primary, 'setlist'), mixer.identity()]);
  const view = async () => (await read()) || {};
  const tickets = createTickets({ identity, fence: () => showFence(view, library), now });
  followPage(events, mixer, tickets);
  const page = { primary, api, follow, sync, view };

  async function setlistRequest(q) {
    if (q?.op === 'execute') return tickets.execute(q);
    if (!exactly(q, ['input', 'op', 'tool']) || !q.input || typeof q.input !== 'object') return fail(texts.badRead);
    if (q.op === 'read') return readAnswer(q, await view(), now());
    if (q.op === 'small') return smallAnswer(q, page);
    if (q.op === 'prepare') return tickets.prepare(q, await proposalOf(q, page));
    return fail(texts.unknownAction);
  }

  async function request(target, q) {
    if (asleep()) return fail(texts.asleep);
    if (target === 'mixlane') return (await mixer.connected()).request('assistant/tool', q);
    if (target !== 'setlist') return fail(texts.unknownApp);
    return setlistRequest(q);
  }

  return { request, identity, forget: tickets.clear };
}
