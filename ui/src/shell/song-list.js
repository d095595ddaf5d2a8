// The song list: one button per position with the breaks between them, laid
// out in chunks, the marks of the current and next song, and the buttons
// locked while this device follows the band live.

import { $, el } from '../lib/dom.js';
import { choiceDisabled, followsLive } from './follow-lock.js';
import { activeSet, breakText, currentIndex, inChunks, listKey, listRows, nextIndex, texts } from './list-rules.js';
import { page } from './page-state.js';
import { songById } from './song-lookup.js';

// Rows go into chunks of a fixed size: a mark that moves lays out the
// chunk it is in, not every row of a list of thousands.
const rowsPerChunk = 50;

let builtFrom = '';
// The song buttons by index, and the indices now marked current and next.
let songRows = [];
let marked = { current: -1, next: -1 };
// Whether the follow lock held when the buttons were last set.
let songsLocked = false;

// Without a song the marks of the song shown before are taken off.
export function markTitle(element, song) {
  const look = window.DivadiPresentation;
  if (look && typeof look.markTitle === 'function') look.markTitle(element, song);
}

function songButton(id, index) {
  const song = songById(page.data, id);
  const button = el('button', { type: 'button', className: 'song', data: { song: id, index: String(index) } }, [
    el('span', { className: 'song-number', textContent: String(index + 1) }),
    el('span', { className: 'song-title', textContent: song ? song.title : texts.missing }),
  ]);
  if (!song) button.dataset.unavailable = 'true';
  button.disabled = choiceDisabled(!song);
  return button;
}

function rebuild(ids, breaks) {
  songsLocked = followsLive();
  const buttons = [];
  const rows = listRows(ids, breaks).map((row) => {
    if (row.break) return el('p', { className: 'set-break', textContent: breakText(row.break) });
    buttons.push(songButton(row.song, row.index));
    return buttons[row.index];
  });
  const chunks = inChunks(rows, rowsPerChunk).map((chunk) => el('div', { className: 'song-chunk' }, chunk));
  $('songs').replaceChildren(...chunks);
  songRows = buttons;
  marked = { current: -1, next: -1 };
}

export function renderSongList(ids) {
  const set = activeSet(page.data);
  const breaks = set ? set.breaks || [] : [];
  const key = listKey(page.data, ids, (id) => songById(page.data, id), breaks);
  if (key === builtFrom) return;
  builtFrom = key;
  rebuild(ids, breaks);
}

// Only a change of the follow lock walks the list.
export function lockSongs() {
  if (followsLive() === songsLocked) return;
  songsLocked = followsLive();
  for (const button of songRows) button.disabled = choiceDisabled(button.dataset.unavailable === 'true');
}

function markRow(index, current, next) {
  const button = songRows[index];
  if (!button) return;
  button.classList.toggle('active', index === current);
  if (index === current) button.setAttribute('aria-current', 'true');
  else button.removeAttribute('aria-current');
  button.classList.toggle('next-song', index === next);
}

// Only the buttons whose marks move are touched.
export function renderMarks(ids) {
  const current = currentIndex(page.data);
  const next = ids.length ? nextIndex(current, ids.length) : -1;
  if (current === marked.current && next === marked.next) return;
  for (const index of [marked.current, marked.next, current, next]) markRow(index, current, next);
  marked = { current, next };
}

export function renderTitleMarks() {
  const look = window.DivadiPresentation;
  if (!look || typeof look.markTitle !== 'function') return;
  for (const button of songRows) markTitle(button.querySelector('.song-title'), songById(page.data, button.dataset.song));
}
