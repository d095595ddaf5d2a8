// The page's keys: Escape closes the output confirmation, the reader or the
// panel; the arrow keys step through the list. Keys another handler took,
// or that belong to an open dialog or a field, are left alone.

import { $ } from '../lib/dom.js';
import { step } from './actions.js';
import { page } from './page-state.js';
import { shown } from './visibility.js';

function editable(target) {
  if (!target || !target.closest) return false;
  return Boolean(target.closest('input, textarea, select, [contenteditable=""], [contenteditable="true"]'));
}

function dialogOpen() {
  return Boolean(document.querySelector('dialog[open]'));
}

// A full-screen reader leaves full screen before it closes.
function escape() {
  const reader = $('lyricsPanel');
  if (shown(reader)) {
    if (reader.classList.contains('reading-fullscreen') && $('closeFullscreen')) $('closeFullscreen').click();
    if ($('closeLyrics')) $('closeLyrics').click();
    return;
  }
  if (shown($('panel'))) page.workspaces.close();
}

export function onKey(event) {
  if (event.defaultPrevented || dialogOpen()) return;
  if (shown($('outputConfirmation'))) {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    $('outputCancel').click();
    return;
  }
  if (event.key === 'Escape') {
    escape();
    return;
  }
  if (event.key !== 'ArrowRight' && event.key !== 'ArrowLeft') return;
  if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey || event.repeat) return;
  if (shown($('panel')) || editable(event.target)) return;
  event.preventDefault();
  step(event.key === 'ArrowRight' ? 1 : -1);
}
