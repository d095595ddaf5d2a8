// The metronome's timing and labels without page elements: which tempo a
// song gives, when its beats fall and how long a flash lasts, and what the
// button says.

const tempoRange = { low: 20, high: 400 };

// Audio scheduling: the first beat lies a little ahead of now so that it is
// never in the past; every tick schedules what falls in the look-ahead.
export const audioTiming = { lead: 0.035, tickMs: 25, lookAhead: 0.12 };

const texts = {
  noTempo: 'BPM —',
  tooltip: 'Tik: starten/stoppen · Lang indrukken: audio of visueel',
};

// Beats per minute, or null when the song gives no usable tempo.
export function tempoOf(song) {
  const bpm = song && song.bpm;
  return typeof bpm === 'number' && bpm >= tempoRange.low && bpm <= tempoRange.high ? bpm : null;
}

// Seconds between beats.
export function periodOf(tempo) {
  return 60 / tempo;
}

// The audio times (seconds) of the beats from `next` that fall before
// `now` plus the look-ahead, and the beat after them.
export function beatsDue(next, now, period) {
  const beats = [];
  let at = next;
  while (at < now + audioTiming.lookAhead) {
    beats.push(at);
    at += period;
  }
  return { beats, next: at };
}

// The wait (ms) until beat `count` of a run that began at `begin` (ms):
// counted from the start, so a late timer does not shift later beats.
export function delayToBeat(begin, count, period, now) {
  return Math.max(0, begin + count * period * 1000 - now);
}

export function flashMs(period) {
  return Math.min(100, 300 * period);
}

export function buttonText(tempo, running) {
  const accessible = (running ? 'Stop' : 'Start') + ' metronoom' + (tempo === null ? ' (tempo ontbreekt)' : ' op ' + tempo + ' BPM');
  return {
    text: tempo === null ? texts.noTempo : (running ? '■ ' : '') + tempo + ' BPM',
    label: accessible,
    tooltip: texts.tooltip,
  };
}
