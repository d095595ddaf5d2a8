// A cue button held down (or its context menu) opens the preset menu
// instead of sending; the click that ends such a press is swallowed.

import { $ } from '../lib/dom.js';

const longPressMs = 550;
const swallowMs = 1000;
const slipPx = 12;

// Returns `swallowed`: true once for the click that ends a long press.
function longPress(button, openMenu) {
  let timer = null;
  let origin = null;
  let swallowUntil = 0;
  const clear = () => {
    if (timer) clearTimeout(timer);
    timer = null;
  };
  const open = () => {
    clear();
    swallowUntil = Date.now() + swallowMs;
    openMenu();
  };
  button.addEventListener('pointerdown', (event) => {
    origin = { x: event.clientX, y: event.clientY };
    clear();
    timer = setTimeout(open, longPressMs);
  });
  button.addEventListener('pointermove', (event) => {
    if (timer && origin && Math.hypot(event.clientX - origin.x, event.clientY - origin.y) > slipPx) clear();
  });
  for (const type of ['pointerup', 'pointercancel', 'pointerleave']) button.addEventListener(type, clear);
  button.addEventListener('contextmenu', (event) => {
    event.preventDefault();
    open();
  });
  return () => {
    const late = Date.now() <= swallowUntil;
    swallowUntil = 0;
    return late;
  };
}

// A tap runs `run`; a long press runs `openMenu`.
export function cueButton(id, run, openMenu) {
  const button = $(id);
  if (!button) return;
  const swallowed = longPress(button, openMenu);
  button.addEventListener('click', (event) => {
    if (swallowed()) {
      event.preventDefault();
      return;
    }
    run();
  });
}
