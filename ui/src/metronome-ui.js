// The metronome in the reader: the current song's tempo as a flashing
// overlay or as clicks. Clicks are scheduled ahead on the audio clock, so a
// late timer never moves a beat; the flashes are timed from the start, so a
// late timer does not shift the beats after it.
(function () {
  'use strict';

  var tempoRange = { low: 20, high: 400 };
  var modeKey = 'divadi.metronome.mode';
  var holdMs = 500;
  var holdSlack = 12;
  // Audio scheduling: the first beat lies a little ahead of now so that it
  // is never in the past; every tick schedules what falls in the look-ahead.
  var audio = { lead: 0.035, tickMs: 25, lookAhead: 0.12, pitch: 1100, quiet: 0.0001, loud: 0.1, rise: 0.001, fall: 0.025, end: 0.03 };
  var texts = {
    noTempo: 'BPM —',
    tooltip: 'Tik: starten/stoppen · Lang indrukken: audio of visueel',
    noAudio: 'Audioklik is niet beschikbaar op dit apparaat.',
  };

  function $(id) {
    return document.getElementById(id);
  }

  function shown(element) {
    return Boolean(element) && !element.classList.contains('hidden');
  }

  function storedMode() {
    try {
      return window.localStorage.getItem(modeKey) === 'audio' ? 'audio' : 'visual';
    } catch (ignored) {
      return 'visual';
    }
  }

  function storeMode(mode) {
    try {
      window.localStorage.setItem(modeKey, mode);
    } catch (ignored) {}
  }

  function tempoOf(song) {
    var bpm = song && song.bpm;
    return typeof bpm === 'number' && bpm >= tempoRange.low && bpm <= tempoRange.high ? bpm : null;
  }

  // One click: a short sine tone with a fast rise and fall.
  function click(context, at, sounding) {
    var tone = context.createOscillator();
    var gain = context.createGain();
    tone.type = 'sine';
    tone.frequency.value = audio.pitch;
    gain.gain.setValueAtTime(audio.quiet, at);
    gain.gain.exponentialRampToValueAtTime(audio.loud, at + audio.rise);
    gain.gain.exponentialRampToValueAtTime(audio.quiet, at + audio.fall);
    tone.connect(gain);
    gain.connect(context.destination);
    tone.start(at);
    tone.stop(at + audio.end);
    sounding.push(tone);
    tone.onended = function () {
      var index = sounding.indexOf(tone);
      if (index >= 0) sounding.splice(index, 1);
    };
  }

  window.initMetronome = function initMetronome(options) {
    var read = options.read;
    var button = $('metronomeButton');
    var home = { parent: button.parentNode, next: button.nextSibling };
    var overlay = $('metronomeVisual');
    var pulse = $('metronomePulse');
    var dialog = $('metronomeOptions');
    var generation = 0;
    var running = null;
    var shownSong = { id: null, tempo: null };
    var hold = null;
    var swallowClick = false;

    function data() {
      return read() || {};
    }

    function currentSong() {
      var d = data();
      var found = null;
      (d.display_songs || d.songs || []).some(function (song) {
        if (song.id === d.current) found = song;
        return Boolean(found);
      });
      return found;
    }

    function notice(text) {
      var line = $('notice');
      if (line) line.textContent = text;
    }

    function label(tempo) {
      var on = Boolean(running);
      button.classList.toggle('metronome-on', on);
      button.setAttribute('aria-pressed', on ? 'true' : 'false');
      button.title = texts.tooltip;
      button.textContent = tempo === null ? texts.noTempo : (on ? '■ ' : '') + tempo + ' BPM';
      button.setAttribute('aria-label', (on ? 'Stop' : 'Start') + ' metronoom' + (tempo === null ? ' (tempo ontbreekt)' : ' op ' + tempo + ' BPM'));
      // Marked for the shell, which enables every other button after an
      // action.
      button.dataset.unavailable = String(tempo === null);
      button.disabled = tempo === null;
    }

    // ---- stopping ------------------------------------------------------

    function stop() {
      generation += 1;
      var was = running;
      running = null;
      if (was) {
        clearInterval(was.ticker);
        clearTimeout(was.beat);
        clearTimeout(was.flash);
        was.sounding.slice().forEach(function (tone) {
          try {
            tone.stop();
          } catch (ignored) {}
        });
        if (was.context) was.context.close().catch(function () {});
        if (was.lock) was.lock.release().catch(function () {});
        pulse.classList.remove('flash');
        overlay.classList.add('hidden');
        home.parent.insertBefore(button, home.next && home.next.parentNode === home.parent ? home.next : null);
      }
      label(shownSong.tempo);
    }

    function fail(error) {
      stop();
      notice((error && error.message) || String(error));
    }

    // ---- starting ------------------------------------------------------

    function holdWakeLock(state, mine) {
      var wake = navigator.wakeLock;
      if (!wake || typeof wake.request !== 'function') return;
      wake.request('screen').then(
        function (lock) {
          if (mine === generation) state.lock = lock;
          else lock.release().catch(function () {});
        },
        function () {},
      );
    }

    function startAudio(state, period, mine) {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) throw new Error(texts.noAudio);
      var context = new Context();
      state.context = context;
      var next = context.currentTime + audio.lead;
      function schedule() {
        if (mine !== generation) return;
        while (next < context.currentTime + audio.lookAhead) {
          click(context, next, state.sounding);
          next += period;
        }
      }
      Promise.resolve(context.resume()).then(schedule, function (error) {
        if (mine === generation) fail(error);
      });
      state.ticker = setInterval(schedule, audio.tickMs);
    }

    function startVisual(state, period, mine) {
      overlay.classList.remove('hidden');
      overlay.querySelector('.metronome-visual-controls').prepend(button);
      var begin = performance.now();
      var flashMs = Math.min(100, 300 * period);
      var count = 0;
      function beat() {
        if (mine !== generation) return;
        pulse.classList.add('flash');
        clearTimeout(state.flash);
        state.flash = setTimeout(function () {
          pulse.classList.remove('flash');
        }, flashMs);
        count += 1;
        state.beat = setTimeout(beat, Math.max(0, begin + count * period * 1000 - performance.now()));
      }
      beat();
    }

    function start() {
      var tempo = shownSong.tempo;
      if (tempo === null || !shown($('lyricsPanel'))) return;
      stop();
      var mine = generation;
      var state = { sounding: [], context: null, lock: null, ticker: 0, beat: 0, flash: 0 };
      running = state;
      var period = 60 / tempo;
      try {
        if (storedMode() === 'audio') startAudio(state, period, mine);
        else startVisual(state, period, mine);
      } catch (error) {
        return fail(error);
      }
      holdWakeLock(state, mine);
      label(tempo);
    }

    // ---- the button and its options ------------------------------------

    function markModes() {
      var mode = storedMode();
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
      storeMode(mode);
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
    button.addEventListener('pointerdown', function (event) {
      endHold();
      swallowClick = false;
      hold = {
        x: event.clientX,
        y: event.clientY,
        timer: setTimeout(function () {
          hold = null;
          swallowClick = true;
          openOptions();
        }, holdMs),
      };
    });
    button.addEventListener('pointermove', function (event) {
      if (hold && Math.hypot(event.clientX - hold.x, event.clientY - hold.y) > holdSlack) endHold();
    });
    ['pointerup', 'pointercancel', 'pointerleave'].forEach(function (type) {
      button.addEventListener(type, endHold);
    });
    button.addEventListener('contextmenu', function (event) {
      event.preventDefault();
      endHold();
      openOptions();
    });
    button.addEventListener('click', function () {
      if (swallowClick) {
        swallowClick = false;
        return;
      }
      if (running) stop();
      else start();
    });
    $('metronomeStop').addEventListener('click', stop);
    $('metronomeVisualMode').addEventListener('click', function () {
      chooseMode('visual');
    });
    $('metronomeAudioMode').addEventListener('click', function () {
      chooseMode('audio');
    });
    $('metronomeOptionsClose').addEventListener('click', closeOptions);

    // Escape closes the options, else the overlay; while the options are
    // open the arrow keys must not step songs.
    window.addEventListener(
      'keydown',
      function (event) {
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
        if (event.key === 'Escape' && running && shown(overlay)) {
          event.preventDefault();
          event.stopPropagation();
          stop();
        }
      },
      true,
    );
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') stop();
    });
    window.addEventListener('pagehide', stop);
    window.addEventListener('divadi-idle', stop);
    new MutationObserver(function () {
      if (running && !shown($('lyricsPanel'))) stop();
    }).observe($('lyricsPanel'), { attributes: true, attributeFilter: ['class'] });

    function render() {
      var song = currentSong();
      var id = song ? song.id : null;
      var tempo = tempoOf(song);
      if (running && (id !== shownSong.id || tempo !== shownSong.tempo)) {
        shownSong = { id: id, tempo: tempo };
        stop();
        return;
      }
      shownSong = { id: id, tempo: tempo };
      label(tempo);
    }

    label(null);
    return { render: render, stop: stop };
  };
})();
