// Automatic scrolling of the reader's text, timed to the song and run on
// animation frames that write only the scroll position.

import { $ } from '../lib/dom.js';
import { scrollPlan, scrollStatus } from './reader-rules.js';

const texts = {
  stop: 'STOP SCROLLEN',
  start: 'START SCROLLEN',
  stopCompact: '■ STOP',
  startCompact: '▶ SCROLL',
};

export function createAutoScroll(scroller) {
  let scroll = null;

  function status(line) {
    $('readerStatus').textContent = line;
  }

  function labels() {
    const on = Boolean(scroll);
    $('autoScroll').textContent = on ? texts.stop : texts.start;
    $('fullscreenAutoScroll').textContent = on ? texts.stopCompact : texts.startCompact;
  }

  function stop() {
    if (!scroll) return;
    cancelAnimationFrame(scroll.frame);
    scroll = null;
    status('');
    labels();
  }

  function frame() {
    if (!scroll) return;
    const elapsed = performance.now() - scroll.start;
    status(scrollStatus(scroll, elapsed));
    if (elapsed >= scroll.wait) {
      scroller.scrollTop = scroll.origin + (elapsed - scroll.wait) * scroll.rate;
      if (scroller.scrollTop >= scroller.scrollHeight - scroller.clientHeight - 1) return stop();
    }
    scroll.frame = requestAnimationFrame(frame);
  }

  // The labels change first: the controls may wrap differently, and the
  // room left for the text decides the distance.
  function start(song) {
    if (!song) return;
    scroll = { frame: 0 };
    labels();
    const distance = scroller.scrollHeight - scroller.clientHeight;
    if (distance <= 0) {
      scroll = null;
      return labels();
    }
    Object.assign(scroll, scrollPlan(song, distance), { start: performance.now(), origin: scroller.scrollTop });
    frame();
  }

  return {
    start,
    stop,
    labels,
    get running() {
      return Boolean(scroll);
    },
  };
}
