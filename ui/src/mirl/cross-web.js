// The assistant's cross-app requests in a browser: the setlist app is this
// page itself, so its reads, small actions and proposals are answered here;
// a proposal is executed only with its ticket, once, within 45 seconds,
// from the same connection and while the show stands where it stood when
// the card was made.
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

import { agenda, setlist } from './read-views.js';

export const texts = Object.freeze({
  asleep: 'App gepauzeerd',
  unknownApp: 'Onbekende app',
  mixlaneNotReady: 'Open Mixlane in deze browser, meld je aan en kies je eigen naam.',
  otherBand: 'De twee webapps zijn aan verschillende bands gekoppeld.',
  badRead: 'Ongeldige leesactie',
  unknownRead: 'Onbekende leesfunctie',
  unknownAction: 'Onbekende actie',
  synced: 'Webbibliotheek opnieuw gelezen. Geen mixer- of MIDI-opdracht.',
  rechecked: 'Webverbinding opnieuw gecontroleerd. Geen instellingen gewijzigd.',
  smallOnly:
    'Je kunt alleen synchroniseren of de band- en internetverbinding opnieuw controleren. De mixerverbinding beheren kan alleen in de geïnstalleerde Mixlane-app met Beheerrechten.',
  followingLive: 'Kies eerst Zelf bedienen via een apart bevestigd voorstel.',
  noSet: 'Zezododa ontbreekt',
  noSong: 'Nummer ontbreekt',
  emptyList: 'De lijst is leeg',
  allSongs: 'Alle nummers',
  expired: 'Voorstel verlopen of gegevens veranderd; niets uitgevoerd.',
  executed: 'Uitgevoerd op deze webapp. Geen opdracht naar de native nummerleider of MIDI.',
  onlyHere: 'Alleen Zezododa op dit toestel verandert. Andere bandleden en de Zezododa-leider blijven ongewijzigd.',
  webWarning: 'Geen MIDI op dit webapparaat. Voorstel vervalt na 45 seconden.',
});

const lifeMs = 45_000;
const mostPending = 32;

const exactly = (value, keys) =>
  value && typeof value === 'object' && !Array.isArray(value) && Object.keys(value).sort().join() === [...keys].sort().join();
const fail = (text) => Promise.reject(new Error(text));

// Where "next" and "previous" land: cyclic, from the current index (none:
// the first for next, the last for previous).
export function stepIndex(action, index, count) {
  const from = index ?? (action === 'next' ? -1 : 0);
  return (((from + (action === 'next' ? 1 : -1)) % count) + count) % count;
}

const bridgeIdentity = (bridge, service) =>
  bridge ? [service, bridge.ready === true, bridge.epoch ?? null, bridge.member ?? null, bridge.writable ?? null] : null;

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
  const pending = new Map();
  let lastTicket = 0;
  let mixer = null;

  const identity = () => JSON.stringify([bridgeIdentity(primary, 'setlist'), bridgeIdentity(mixer, 'mix')]);

  function mixerBridge() {
    if (!mixer && openBridge) {
      mixer = openBridge('mix');
      mixer.addEventListener?.('status', () => events.dispatchEvent(new Event('mirl-route')));
    }
    return mixer;
  }

  // The mixer bridge, woken and connected; refused while it is not ready or
  // serves another band.
  async function connectedMixer() {
    const bridge = mixerBridge();
    if (!bridge) throw new Error(texts.mixlaneNotReady);
    if (bridge.suspended) bridge.suspend(false);
    bridge.closed = false;
    if (!bridge.ready) await bridge.reconnect();
    if (!bridge.ready) throw new Error(texts.mixlaneNotReady);
    const [ours, theirs] = [primary.target?.namespace, bridge.target?.namespace];
    if (ours && theirs && ours !== theirs) throw new Error(texts.otherBand);
    return bridge;
  }

  events.addEventListener('divadi-idle', () => {
    pending.clear();
    mixer?.suspend(true);
  });
  events.addEventListener('divadi-wake', () => mixer?.suspend(false));
  events.addEventListener('pagehide', () => {
    pending.clear();
    mixer?.disconnect();
  });

  const view = async () => (await read()) || {};

  async function fence() {
    const state = await view();
    return JSON.stringify([state.current ?? null, state.current_index ?? null, state.active_set ?? null, state.network?.following_live === true, await library.digest()]);
  }

  async function readOp({ tool, input }) {
    const state = await view();
    if (tool === 'app_status')
      return {
        app: 'Zezododa-web',
        current: state.current ?? null,
        active_set: state.active_set ?? null,
        source: 'browser_library',
        follows: state.network?.following_live === true,
        midi: false,
      };
    if (tool === 'read_setlist') return setlist(input.scope, state);
    if (tool === 'read_agenda') return agenda(input.days, new Date(now()), state);
    throw new Error(texts.unknownRead);
  }

  async function smallOp({ tool, input }) {
    if (tool === 'sync_now' && exactly(input, [])) {
      await sync();
      return texts.synced;
    }
    if (tool === 'reconnect' && (input.target === 'band' || input.target === 'cloud')) {
      if (input.target === 'band') await primary.reconnect();
      await sync();
      return texts.rechecked;
    }
    throw new Error(texts.smallOnly);
  }

  // What a navigation selects, and the card's title.
  async function navigation({ action, id }) {
    const state = await view();
    if (state.network?.following_live) throw new Error(texts.followingLive);
    if (action === 'set') {
      const set = id === '' ? null : (state.sets || []).find((entry) => entry.id === id);
      if (id !== '' && !set) throw new Error(texts.noSet);
      return { run: () => api('set/select', { id: set ? set.id : null }), title: set ? set.name : texts.allSongs };
    }
    const list = state.playback_songs || [];
    if (action === 'song') {
      const index = list.indexOf(id);
      const song = (state.songs || []).find((entry) => entry.id === id);
      if (!song) throw new Error(texts.noSong);
      return { run: () => api('song/select', index >= 0 ? { id, index } : { id }), title: song.title };
    }
    if (list.length === 0) throw new Error(texts.emptyList);
    const index = stepIndex(action, state.current_index, list.length);
    const target = list[index];
    const title = (state.songs || []).find((entry) => entry.id === target)?.title || target;
    return { run: () => api('song/select', { id: target, index }), title };
  }

  async function proposalOf({ tool, input }) {
    if (tool === 'setlist_navigation') {
      const { run, title } = await navigation(input);
      return { run, title: 'Kiezen: ' + title };
    }
    if (tool === 'follow_song') return { run: () => follow(input.enabled), title: input.enabled ? 'Volgen aan' : 'Volgen uit' };
    if (tool === 'sync_now') return { run: () => sync(), title: 'Synchroniseren' };
    throw new Error(texts.unknownAction);
  }

  async function prepareOp(q) {
    const { run, title } = await proposalOf(q);
    lastTicket += 1;
    const ticket = String(lastTicket);
    pending.set(ticket, { run, at: now(), identity: identity(), fence: await fence() });
    while (pending.size > mostPending) pending.delete(pending.keys().next().value);
    return { ticket, title, lines: [texts.onlyHere], warnings: [texts.webWarning], reason: q.input.reason ?? '' };
  }

  async function executeOp({ ticket }) {
    const proposal = pending.get(ticket);
    pending.delete(ticket);
    if (!proposal || now() - proposal.at > lifeMs || proposal.identity !== identity() || proposal.fence !== (await fence()))
      throw new Error(texts.expired);
    await proposal.run();
    return texts.executed;
  }

  async function request(target, q) {
    if (asleep()) return fail(texts.asleep);
    if (target === 'mixlane') return (await connectedMixer()).request('assistant/tool', q);
    if (target !== 'setlist') return fail(texts.unknownApp);
    if (q?.op === 'execute') return executeOp(q);
    if (!exactly(q, ['input', 'op', 'tool']) || !q.input || typeof q.input !== 'object') return fail(texts.badRead);
    if (q.op === 'read') return readOp(q);
    if (q.op === 'small') return smallOp(q);
    if (q.op === 'prepare') return prepareOp(q);
    return fail(texts.unknownAction);
  }

  return { request, identity, forget: () => pending.clear() };
}
