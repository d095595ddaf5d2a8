// A press on a song selects it; a second press on the same entry within the
// double-press time opens the reader once the first selection has come
// through, and does not select again.

import { $ } from '../lib/dom.js';
import { action } from './actions.js';
import { isDoublePress, pressKey, selectionHolds } from './double-press.js';
import { page } from './page-state.js';
import { shown } from './visibility.js';

function openReaderAfter(first, set, index, id) {
  first.then((reply) => {
    if (reply && !page.busy && selectionHolds(page.data, set, index, id) && !shown($('panel'))) $('openLyrics').click();
  });
}

export function pressSong(event) {
  const button = event.target.closest('button.song');
  if (!button || button.dataset.unavailable === 'true' || !page.data) return;
  const set = page.data.active_set || '';
  const index = Number(button.dataset.index);
  const id = button.dataset.song;
  const key = pressKey(set, index, id);
  const now = Date.now();
  const keyboard = event.detail === 0;
  const last = page.lastPress;
  if (isDoublePress(last, key, now, keyboard)) {
    page.lastPress = null;
    openReaderAfter(last.pending, set, index, id);
    return;
  }
  if (page.busy) return;
  const pending = action('song/select', { id, index });
  page.lastPress = keyboard ? null : { key, time: now, pending };
}
