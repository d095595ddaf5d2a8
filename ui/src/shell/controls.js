// The page's own controls: the song list, stepping, the setlist choice, the
// title link, the set editor's buttons, the device name and the library
// button, and the follow view after the reader or the panel closed.

import { $, setText } from '../lib/dom.js';
import { action, step } from './actions.js';
import { onKey } from './keyboard.js';
import { page } from './page-state.js';
import { render, renderFollow } from './render.js';
import { pressSong } from './song-press.js';

const renamed = 'Apparaatnaam opgeslagen. Koppelingen blijven behouden.';

function on(id, type, handler) {
  const element = $(id);
  if (element) element.addEventListener(type, handler);
}

function openSetEditor(remove) {
  const editor = page.screens.sets;
  if (editor && typeof editor.openSetEditor === 'function' && page.data && page.data.active_set) {
    editor.openSetEditor(page.data.active_set, remove);
  }
}

async function renameDevice() {
  const input = $('installationName');
  const reply = await action('device/rename', { name: input ? input.value : '' });
  setText('deviceNameResult', reply ? renamed : $('notice').textContent);
}

// A press while busy is dropped: the box shows the link as it holds.
function toggleLink(event) {
  if (page.busy) {
    render();
    return;
  }
  page.pendingLink = event.target.checked;
  action('link/set', { enabled: page.pendingLink });
}

function chooseSet(event) {
  page.lastPress = null;
  action('set/select', { id: event.target.value });
}

// Closing the reader or the panel may leave the current song out of view
// while following a leader.
function watchCovers() {
  const observer = new MutationObserver((changes) => {
    const closed = changes.some(
      (change) => change.target.classList.contains('hidden') && !String(change.oldValue).split(' ').includes('hidden'),
    );
    if (closed) requestAnimationFrame(() => renderFollow(true));
  });
  for (const id of ['panel', 'lyricsPanel']) {
    if ($(id)) observer.observe($(id), { attributes: true, attributeFilter: ['class'], attributeOldValue: true });
  }
}

export function wireControls() {
  on('songs', 'click', pressSong);
  for (const id of ['next', 'readerNext']) on(id, 'click', () => step(1));
  for (const id of ['previous', 'readerPrevious']) on(id, 'click', () => step(-1));
  on('setSelect', 'change', chooseSet);
  on('link', 'change', toggleLink);
  for (const id of ['editActiveSet', 'emptySetEdit']) on(id, 'click', () => openSetEditor(false));
  on('emptySetDelete', 'click', () => openSetEditor(true));
  on('saveDeviceName', 'click', renameDevice);
  on('openLibrary', 'click', () => page.workspaces.open('library'));
  document.addEventListener('keydown', onKey);
  watchCovers();
}
