// The metronome button's presses and its options: a tap starts or stops, a
// hold of half a second (or the context menu) opens the mode choice, which
// is kept in this browser.

import { $ } from '../lib/dom.js';
import { keep, stored } from '../presentation/local-store.js';

const modeKey = 'divadi.metronome.mode';
const holdMs = 500;
const holdSlack = 12;

export function storedMode() {
  return stored(modeKey) === 'audio' ? 'audio' : 'visual';
}

// `tap` runs for a press that was no hold; `stop` before the options open.
export function watchPresses(button, dialog, { tap, stop }) {
  let hold = null;
  let swallowClick = false;

  function markModes() {
    const mode = storedMode();
    $('metronomeVisualMode').setAttribute('aria-pressed', mode === 'visual' ? 'true' : 'false');
    $('metronomeAudioMode').setAttribute('aria-pressed', mode === 'audio' ? 'true' : 'false');
  }

  function openOptions() {
    stop();
    markModes();
    if (typeof dialog.showModal === 'function' && !dialog.open) dialog.showModal();
  }

  function closeOptions() {
    if (dialog.open) dialog.close();
  }

  function chooseMode(mode) {
    keep(modeKey, mode);
    markModes();
    closeOptions();
  }

  function endHold() {
    if (hold) clearTimeout(hold.timer);
    hold = null;
  }

  // The click that ends a hold is swallowed; a hold whose release lands
  // elsewhere (on the options) leaves no click, so every press starts
  // afresh.
  button.addEventListener('pointerdown', (event) => {
    endHold();
    swallowClick = false;
    hold = {
      x: event.clientX,
      y: event.clientY,
      timer: setTimeout(() => {
        hold = null;
        swallowClick = true;
        openOptions();
      }, holdMs),
    };
  });
  button.addEventListener('pointermove', (event) => {
    if (hold && Math.hypot(event.clientX - hold.x, event.clientY - hold.y) > holdSlack) endHold();
  });
  for (const type of ['pointerup', 'pointercancel', 'pointerleave']) button.addEventListener(type, endHold);
  button.addEventListener('contextmenu', (event) => {
    event.preventDefault();
    endHold();
    openOptions();
  });
  button.addEventListener('click', () => {
    if (swallowClick) {
      swallowClick = false;
      return;
    }
    tap();
  });
  $('metronomeVisualMode').addEventListener('click', () => chooseMode('visual'));
  $('metronomeAudioMode').addEventListener('click', () => chooseMode('audio'));
  $('metronomeOptionsClose').addEventListener('click', closeOptions);
  return { closeOptions };
}
