// The setlist app's answers when it is the browser page itself: its reads,
// the small actions that only sync or look for the band again, and what a
// proposed action would do, with its card's title.

import { texts } from './cross-texts.js';
import { agenda, setlist } from './read-views.js';

export const exactly = (value, keys) =>
  value && typeof value === 'object' && !Array.isArray(value) && Object.keys(value).sort().join() === [...keys].sort().join();

// Where "next" and "previous" land: cyclic, from the current index (none:
// the first for next, the last for previous).
export function stepIndex(action, index, count) {
  const from = index ?? (action === 'next' ? -1 : 0);
  return (((from + (action === 'next' ? 1 : -1)) % count) + count) % count;
}

export function readAnswer({ tool, input }, state, now) {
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
  if (tool === 'read_agenda') return agenda(input.days, new Date(now), state);
  throw new Error(texts.unknownRead);
}

// `page`: {primary, sync}.
export async function smallAnswer({ tool, input }, page) {
  if (tool === 'sync_now' && exactly(input, [])) {
    await page.sync();
    return texts.synced;
  }
  if (tool === 'reconnect' && (input.target === 'band' || input.target === 'cloud')) {
    if (input.target === 'band') await page.primary.reconnect();
    await page.sync();
    return texts.rechecked;
  }
  throw new Error(texts.smallOnly);
}

// What a navigation selects, and the card's title.
function navigation({ action, id }, state, api) {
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

// `page`: {api, follow, sync, view()}; answers {run, title}.
export async function proposalOf({ tool, input }, page) {
  if (tool === 'setlist_navigation') {
    const { run, title } = navigation(input, await page.view(), page.api);
    return { run, title: 'Kiezen: ' + title };
  }
  if (tool === 'follow_song') return { run: () => page.follow(input.enabled), title: input.enabled ? 'Volgen aan' : 'Volgen uit' };
  if (tool === 'sync_now') return { run: () => page.sync(), title: 'Synchroniseren' };
  throw new Error(texts.unknownAction);
}
