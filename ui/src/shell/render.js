// One render of the page from the last state view. The current and next
// song, the controls and an open reader (which shows the current song too)
// are painted at once; what may be large (the song list when it changed,
// title colours, the feature screens) waits until that frame is on screen.

import { $, setText } from '../lib/dom.js';
import { choiceDisabled, choiceIds, followsLive, recordFollowing } from './follow-lock.js';
import { desktop } from './page-copy.js';
import { activeSet, currentIndex, identityLine, listedIds, nextIndex, nextTexts, setsKey, texts } from './list-rules.js';
import { page } from './page-state.js';
import { oneSong } from './song-lookup.js';
import { lockSongs, markTitle, renderMarks, renderSongList, renderTitleMarks } from './song-list.js';
import { show } from './visibility.js';

const laterScreens = ['midi', 'metronome', 'agenda', 'library', 'sets', 'network', 'cloud', 'output', 'scopes', 'onboarding', 'webBridge'];

const cache = { identity: '', sets: '' };
let laterPending = false;
// The state view the song list and its title marks were last painted
// from; null after the title colours changed.
let largePainted = null;

function renderScreen(name) {
  const screen = page.screens[name];
  if (screen && typeof screen.render === 'function') screen.render();
}

function renderIdentity() {
  const identity = page.data.identity || {};
  const colors = window.DivadiSongColors;
  if (desktop && colors && typeof colors.legacyDeviceName === 'function') colors.legacyDeviceName(identity.name || '');
  const key = JSON.stringify(identity);
  if (key === cache.identity) return;
  cache.identity = key;
  const input = $('installationName');
  if (input) input.value = identity.name || '';
  const line = $('deviceIdentification');
  if (!line) return;
  line.textContent = identityLine(identity);
  line.title = identity.id || '';
}

function renderFirstStart() {
  const first = !(page.data.songs || []).length && !(page.data.sets || []).length;
  document.body.classList.toggle('first-run', first);
  show($('firstLibrary'), first);
}

function labelNext(id, label) {
  $(id).title = label;
  $(id).setAttribute('aria-label', label);
}

function renderCurrent(ids) {
  const data = page.data;
  const song = data.current ? oneSong(data, data.current) : null;
  const title = $('title');
  title.textContent = song ? song.title : texts.noSong;
  markTitle(title, song);
  const look = window.DivadiPresentation;
  const meta = $('songMeta');
  if (look && typeof look.songMeta === 'function' && song) look.songMeta(meta, song);
  else if (meta) meta.textContent = '';

  const nextId = ids[nextIndex(currentIndex(data), ids.length)];
  const nextSong = nextId === undefined ? null : oneSong(data, nextId);
  const nextName = nextId === undefined ? '' : nextSong ? nextSong.title : texts.missing;
  const next = nextTexts(nextName);
  setText('nextTitle', next.line);
  setText('nextButtonTitle', nextName);
  labelNext('next', next.label);
  setText('readerNextTitle', nextName);
  labelNext('readerNext', next.label);
}

function renderSetChoice() {
  const select = $('setSelect');
  const sets = page.data.sets || [];
  const key = setsKey(sets);
  if (key !== cache.sets) {
    cache.sets = key;
    select.replaceChildren(new Option(texts.allSongs, ''), ...sets.map((set) => new Option(set.name, set.id)));
  }
  select.value = page.data.active_set || '';
  const set = activeSet(page.data);
  show($('emptySet'), Boolean(set) && !(set.songs || []).length);
  show($('editActiveSet'), Boolean(set));
}

function blocked(id) {
  const list = (page.data.view && page.data.view.blocked) || [];
  return list.includes(id);
}

// The song choice's own state: stepping needs a list, and nothing is
// chosen while an action runs.
function ownChoice(id, ids) {
  return page.busy || (id !== 'setSelect' && !ids.length);
}

// One walk of the page's buttons: every one but the songs follows the
// busy mark, and one marked unavailable stays disabled. The song choice is
// set once, under the follow lock: a control set twice would be offered
// for a moment.
function renderButtons(ids) {
  const { data, busy, pendingLink } = page;
  document.querySelectorAll('button:not(.song), button[data-unavailable="true"]').forEach((button) => {
    if (!choiceIds.includes(button.id)) button.disabled = busy || button.dataset.unavailable === 'true';
  });
  for (const id of choiceIds) {
    if ($(id)) $(id).disabled = choiceDisabled(ownChoice(id, ids));
  }
  lockSongs();
  const link = $('link');
  if (link) {
    link.checked = pendingLink !== null ? pendingLink : Boolean(data.mixlane_link);
    link.disabled = busy;
  }
  const current = data.current ? oneSong(data, data.current) : null;
  $('openLyrics').disabled = busy || !current || blocked(data.current);
}

export function renderFollow(force) {
  const { data, presentation } = page;
  if (!presentation || typeof presentation.followList !== 'function') return;
  const live = Boolean(data && data.network && data.network.following_live) || followsLive();
  presentation.followList(live, (data && data.active_set) || null, data ? currentIndex(data) : -1, Boolean(force));
}

// The band-network screen's follow state: the song choice locks, or comes
// back to the page's own state, at once rather than at the next render.
export function showFollowing(live) {
  if (recordFollowing(live) && page.data) renderButtons(listedIds(page.data));
}

export function render() {
  renderScreen('mirl');
  renderScreen('gateway');
  if (!page.data) {
    document.querySelectorAll('button, #setSelect, #link').forEach((control) => {
      control.disabled = true;
    });
    return;
  }
  const ids = listedIds(page.data);
  renderCurrent(ids);
  renderIdentity();
  renderFirstStart();
  renderSetChoice();
  renderMarks(ids);
  renderButtons(ids);
  renderScreen('reader');
  renderAfterPaint();
}

function renderAfterPaint() {
  if (laterPending) return;
  laterPending = true;
  requestAnimationFrame(() => {
    setTimeout(() => {
      laterPending = false;
      renderLarge();
    });
  });
}

// While an action runs, the view is the one painted before: the song
// list is not looked at again, so the reply does not wait for it.
function renderLarge() {
  if (largePainted !== page.data) {
    largePainted = page.data;
    const ids = listedIds(page.data);
    renderSongList(ids);
    renderMarks(ids);
    renderTitleMarks();
  }
  laterScreens.forEach(renderScreen);
  renderFollow(false);
  renderScreen('samples');
}

// New title colours bring no new state view: the song list paints its
// marks again all the same.
export function repaintColours() {
  largePainted = null;
  render();
}
