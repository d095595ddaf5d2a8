// How the metronome beats: clicks scheduled ahead on the audio clock, or a
// flashing pulse. Each start is one run; `run.alive()` turns false once a
// newer start or a stop took over, and every timer of an old run ends
// itself.

import { audioTiming, beatsDue, delayToBeat, flashMs } from './metronome-timing.js';

const tone = { pitch: 1100, quiet: 0.0001, loud: 0.1, rise: 0.001, fall: 0.025, end: 0.03 };
const noAudio = 'Audioklik is niet beschikbaar op dit apparaat.';

// One click: a short sine tone with a fast rise and fall.
function click(context, at, sounding) {
  const oscillator = context.createOscillator();
  const gain = context.createGain();
  oscillator.type = 'sine';
  oscillator.frequency.value = tone.pitch;
  gain.gain.setValueAtTime(tone.quiet, at);
  gain.gain.exponentialRampToValueAtTime(tone.loud, at + tone.rise);
  gain.gain.exponentialRampToValueAtTime(tone.quiet, at + tone.fall);
  oscillator.connect(gain);
  gain.connect(context.destination);
  oscillator.start(at);
  oscillator.stop(at + tone.end);
  sounding.push(oscillator);
  oscillator.onended = () => {
    const index = sounding.indexOf(oscillator);
    if (index >= 0) sounding.splice(index, 1);
  };
}

// Throws without audio; a refused resume goes to `fail`.
export function startAudio(run, period, fail) {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) throw new Error(noAudio);
  const context = new Context();
  run.context = context;
  let next = context.currentTime + audioTiming.lead;
  function schedule() {
    if (!run.alive()) return;
    const due = beatsDue(next, context.currentTime, period);
    for (const at of due.beats) click(context, at, run.sounding);
    next = due.next;
  }
  Promise.resolve(context.resume()).then(schedule, (error) => {
    if (run.alive()) fail(error);
  });
  run.ticker = setInterval(schedule, audioTiming.tickMs);
}

export function startFlashes(run, period, pulse) {
  const begin = performance.now();
  const flash = flashMs(period);
  let count = 0;
  function beat() {
    if (!run.alive()) return;
    pulse.classList.add('flash');
    clearTimeout(run.flash);
    run.flash = setTimeout(() => pulse.classList.remove('flash'), flash);
    count += 1;
    run.beat = setTimeout(beat, delayToBeat(begin, count, period, performance.now()));
  }
  beat();
}

export function endRun(run) {
  clearInterval(run.ticker);
  clearTimeout(run.beat);
  clearTimeout(run.flash);
  for (const oscillator of run.sounding.slice()) {
    try {
      oscillator.stop();
    } catch {}
  }
  if (run.context) run.context.close().catch(() => {});
  if (run.lock) run.lock.release().catch(() => {});
}

export function holdWakeLock(run) {
  const wake = navigator.wakeLock;
  if (!wake || typeof wake.request !== 'function') return;
  wake.request('screen').then(
    (lock) => {
      if (run.alive()) run.lock = lock;
      else lock.release().catch(() => {});
    },
    () => {},
  );
}
