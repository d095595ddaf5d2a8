// Fingers on the reader: two on the text scale the font, one moving
// sideways outside the controls swipes to the neighbouring song.

import { $ } from '../lib/dom.js';
import { swipeEnd, swipeMove } from './reader-rules.js';

function distance(touches) {
  return Math.hypot(touches[0].clientX - touches[1].clientX, touches[0].clientY - touches[1].clientY);
}

function onControls(target) {
  return Boolean(target.closest('button, .lyrics-controls, .fullscreen-controls, .reader-nav'));
}

// `reader` gives `font`, `setFont(size)`, `stopScroll()`, `isBusy()` and
// `context()`, the show position a swipe must still see when it ends.
export function watchTouch(panel, scroller, reader) {
  let pinch = null;
  let swiping = null;

  // Two fingers on the navigation bar would zoom the page.
  const onNavWithTwo = (event) => event.target.closest('.reader-nav') && event.touches.length > 1;

  function touchStart(event) {
    if (onNavWithTwo(event)) return event.preventDefault();
    if (scroller.contains(event.target)) reader.stopScroll();
    if (event.touches.length === 2 && scroller.contains(event.target)) {
      pinch = { distance: distance(event.touches), font: reader.font };
      swiping = null;
      return;
    }
    pinch = null;
    const single = event.touches.length === 1 && !onControls(event.target);
    swiping = single ? { x: event.touches[0].clientX, y: event.touches[0].clientY, dx: 0, dy: 0, context: reader.context() } : null;
  }

  function touchMove(event) {
    if (onNavWithTwo(event)) return event.preventDefault();
    if (pinch && event.touches.length === 2) {
      event.preventDefault();
      reader.setFont(pinch.font * (distance(event.touches) / pinch.distance));
      return;
    }
    if (!swiping) return;
    if (event.touches.length !== 1) {
      swiping = null;
      return;
    }
    swiping.dx = event.touches[0].clientX - swiping.x;
    swiping.dy = event.touches[0].clientY - swiping.y;
    const move = swipeMove(swiping.dx, swiping.dy);
    if (move === 'cancel') swiping = null;
    else if (move === 'hold') event.preventDefault();
  }

  function touchEnd(event) {
    if (event.touches.length < 2) pinch = null;
    const gesture = swiping;
    swiping = null;
    if (!gesture || event.touches.length) return;
    const touch = event.changedTouches[0];
    if (touch) {
      gesture.dx = touch.clientX - gesture.x;
      gesture.dy = touch.clientY - gesture.y;
    }
    if (gesture.context !== reader.context() || String(window.getSelection()) !== '') return;
    const direction = swipeEnd(gesture.dx, gesture.dy);
    if (!direction) return;
    const target = $(direction === 'next' ? 'readerNext' : 'readerPrevious');
    if (target.disabled || reader.isBusy()) return;
    reader.stopScroll();
    target.click();
  }

  panel.addEventListener('touchstart', touchStart, { passive: false });
  panel.addEventListener('touchmove', touchMove, { passive: false });
  panel.addEventListener('touchend', touchEnd);
  panel.addEventListener('touchcancel', () => {
    swiping = null;
    pinch = null;
  });
}
