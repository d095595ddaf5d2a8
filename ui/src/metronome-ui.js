// The metronome in the reader: the current song's tempo as a flashing
// overlay or as clicks. Clicks are scheduled ahead on the audio clock, so a
// late timer never moves a beat; the flashes are timed from the start, so a
// late timer does not shift the beats after it.

import { $, messageOf } from './lib/dom.js';
import { currentSong } from './reader/current-song.js';
import { endRun, holdWakeLock, startAudio, startFlashes } from './reader/metronome-output.js';
import { storedMode, watchPresses } from './reader/metronome-press.js';
import { buttonText, periodOf, tempoOf } from './reader/metronome-timing.js';
import { shown } from './reader/shown.js';

function notice(text) {
  const line = $('notice');
  if (line) line.textContent = text;
}

function showButton(button, tempo, on) {
  const texts = buttonText(tempo, on);
  button.classList.toggle('metronome-on', on);
  button.setAttribute('aria-pressed', on ? 'true' : 'false');
  button.title = texts.tooltip;
  button.textContent = texts.text;
  button.setAttribute('aria-label', texts.label);
  // Marked for the shell, which enables every other button after an
  // action.
  button.dataset.unavailable = String(tempo === null);
  button.disabled = tempo === null;
}

function startVisual({ overlay, pulse, button }, run, period) {
  overlay.classList.remove('hidden');
  overlay.querySelector('.metronome-visual-controls').prepend(button);
  startFlashes(run, period, pulse);
}

// Escape closes the options, else the overlay; while the options are
// open the arrow keys must not step songs.
function watchKeys({ dialog, overlay }, closeOptions, running, stop) {
  window.addEventListener('keydown', (event) => {
    if (dialog.open) {
      if (event.key === 'Escape') {
        event.preventDefault();
        closeOptions();
      }
      if (/^Arrow/.test(event.key)) {
        event.preventDefault();
        event.stopPropagation();
      }
      return;
    }
    if (event.key === 'Escape' && running() && shown(overlay)) {
      event.preventDefault();
      event.stopPropagation();
      stop();
    }
  }, true);
}

window.initMetronome = function initMetronome(options) {
  const { read } = options;
  const button = $('metronomeButton');
  const home = { parent: button.parentNode, next: button.nextSibling };
  const overlay = $('metronomeVisual');
  const pulse = $('metronomePulse');
  const dialog = $('metronomeOptions');
  const reader = $('lyricsPanel');
  let generation = 0;
  let running = null;
  let shownSong = { id: null, tempo: null };
  const label = (tempo) => showButton(button, tempo, Boolean(running));

  function stop() {
    generation += 1;
    const was = running;
    running = null;
    if (was) {
      endRun(was);
      pulse.classList.remove('flash');
      overlay.classList.add('hidden');
      home.parent.insertBefore(button, home.next && home.next.parentNode === home.parent ? home.next : null);
    }
    label(shownSong.tempo);
  }

  function fail(error) {
    stop();
    notice(messageOf(error));
  }

  function start() {
    const tempo = shownSong.tempo;
    if (tempo === null || !shown(reader)) return;
    stop();
    const mine = generation;
    const run = { sounding: [], context: null, lock: null, ticker: 0, beat: 0, flash: 0, alive: () => mine === generation };
    running = run;
    const period = periodOf(tempo);
    try {
      if (storedMode() === 'audio') startAudio(run, period, fail);
      else startVisual({ overlay, pulse, button }, run, period);
    } catch (error) {
      return fail(error);
    }
    holdWakeLock(run);
    label(tempo);
  }

  const { closeOptions } = watchPresses(button, dialog, {
    tap: () => (running ? stop() : start()),
    stop,
  });
  $('metronomeStop').addEventListener('click', stop);
  watchKeys({ dialog, overlay }, closeOptions, () => Boolean(running), stop);

  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') stop();
  });
  window.addEventListener('pagehide', stop);
  window.addEventListener('divadi-idle', stop);
  new MutationObserver(() => {
    if (running && !shown(reader)) stop();
  }).observe(reader, { attributes: true, attributeFilter: ['class'] });

  function render() {
    const song = currentSong(read() || {});
    const id = song ? song.id : null;
    const tempo = tempoOf(song);
    const changed = id !== shownSong.id || tempo !== shownSong.tempo;
    shownSong = { id, tempo };
    if (running && changed) return stop();
    label(tempo);
  }

  label(null);
  return { render, stop };
};
