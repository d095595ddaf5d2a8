// The reader's full-screen mode: its own controls on the page, and the
// window's full screen through the Android host or the browser.

import { $ } from '../lib/dom.js';

function host() {
  return window.DivadiSetlistAndroid || window.MixlaneAndroid || null;
}

function windowFullscreen(on) {
  const android = host();
  if (android && typeof android.setReaderFullscreen === 'function') return android.setReaderFullscreen(on);
  // The desktop window follows the page's full-screen request; older web
  // views know only the prefixed names.
  const root = document.documentElement;
  const current = document.fullscreenElement || document.webkitFullscreenElement;
  const enter = root.requestFullscreen || root.webkitRequestFullscreen;
  const leave = document.exitFullscreen || document.webkitExitFullscreen;
  try {
    const asked = on ? enter && !current && enter.call(root) : leave && current && leave.call(document);
    if (asked && typeof asked.catch === 'function') asked.catch(() => {});
  } catch {}
}

// `stopScroll` runs on every switch: the text's room changes.
export function createFullscreen(panel, stopScroll) {
  const reading = () => panel.classList.contains('reading-fullscreen');

  function enter() {
    stopScroll();
    panel.classList.add('reading-fullscreen');
    $('fullscreenControls').classList.remove('hidden');
    $('lyricsControls').classList.add('hidden');
    windowFullscreen(true);
    $('closeFullscreen').focus();
  }

  function leave() {
    if (!reading()) return;
    stopScroll();
    panel.classList.remove('reading-fullscreen');
    $('fullscreenControls').classList.add('hidden');
    $('lyricsControls').classList.remove('hidden');
    windowFullscreen(false);
  }

  return { enter, leave };
}
