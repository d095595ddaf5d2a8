// The reader: the current song's lyrics on stage, with chords on request,
// automatic scrolling timed to the song, font size by buttons or pinch,
// swipes to the neighbouring songs and a full-screen mode. Its preferences
// are `window.DivadiReader`, which member profiles carry.
(function () {
  'use strict';

  var fontRange = { low: 8, high: 48, start: 20, step: 2 };
  var keys = { font: 'setlist.lyricFont', chords: 'setlist.showChords' };
  // Without a planned moving time the text moves 24 pixels a second.
  var defaultRate = 0.024;
  var swipe = { cancelY: 16, holdX: 24, pressX: 56, ratio: 1.5 };
  var texts = {
    empty: 'Nog geen songtekst. Voeg die toe via Bibliotheek.',
    chordsOn: 'AKKOORDEN AAN',
    chordsOff: 'AKKOORDEN UIT',
    chordsOnCompact: '♯ AAN',
    chordsOffCompact: '♯ UIT',
    scrollStop: 'STOP SCROLLEN',
    scrollStart: 'START SCROLLEN',
    scrollStopCompact: '■ STOP',
    scrollStartCompact: '▶ SCROLL',
  };

  function $(id) {
    return document.getElementById(id);
  }

  function shown(element) {
    return Boolean(element) && !element.classList.contains('hidden');
  }

  function pad(number) {
    return (number < 10 ? '0' : '') + number;
  }

  function minutesSeconds(ms) {
    var seconds = Math.floor(ms / 1000);
    return Math.floor(seconds / 60) + ':' + pad(seconds % 60);
  }

  function stored(key) {
    try {
      return window.localStorage.getItem(key);
    } catch (ignored) {
      return null;
    }
  }

  function store(key, value) {
    try {
      window.localStorage.setItem(key, value);
    } catch (ignored) {}
  }

  function clampFont(value) {
    return Math.min(fontRange.high, Math.max(fontRange.low, Math.round(value)));
  }

  function storedFont() {
    var value = Number(stored(keys.font));
    return Number.isInteger(value) && value >= fontRange.low && value <= fontRange.high ? value : fontRange.start;
  }

  function host() {
    return window.DivadiSetlistAndroid || window.MixlaneAndroid || null;
  }

  function positive(value) {
    return typeof value === 'number' && value > 0 ? value : 0;
  }

  // The plan of one press: the wait before moving, the rate, and the whole
  // planned time when the song gives one.
  function scrollPlan(song, distance) {
    var wait = positive(song.auto_scroll_pre_roll_seconds) * 1000;
    var moving = 0;
    if (positive(song.auto_scroll_duration_seconds)) moving = song.auto_scroll_duration_seconds * 1000;
    else if (positive(song.duration_seconds)) moving = Math.max(1000, song.duration_seconds * 1000 - wait);
    if (!moving) return { wait: wait, rate: defaultRate, planned: null };
    return { wait: wait, rate: distance / moving, planned: moving + wait };
  }

  // The plain form of the text, when the presentation is not there.
  function plainLyrics(element, song, chords) {
    var parts = [];
    if (chords && song.chords) parts.push(song.chords);
    if (song.lyrics) parts.push(song.lyrics);
    element.textContent = parts.length ? parts.join('\n\n') : texts.empty;
  }

  window.initReader = function initReader(options) {
    var read = options.read;
    var isBusy = options.isBusy;
    var workspaces = options.workspaces;
    var panel = $('lyricsPanel');
    var scroller = $('lyricsScroll');
    var text = $('lyricsText');
    var font = storedFont();
    var chords = stored(keys.chords) === 'true';
    var snapshot = '';
    var scroll = null;
    var pinch = null;
    var swiping = null;
    var applying = false;

    function data() {
      return read() || {};
    }

    function songOf(id) {
      var d = data();
      var found = null;
      (d.display_songs || d.songs || []).some(function (song) {
        if (song.id === id) found = song;
        return Boolean(found);
      });
      return found;
    }

    function currentSong() {
      var d = data();
      return d.current ? songOf(d.current) : null;
    }

    function blocked(id) {
      var list = (data().view && data().view.blocked) || [];
      return list.indexOf(id) >= 0;
    }

    function preference(field, value) {
      if (applying) return;
      window.dispatchEvent(new CustomEvent('divadi-preference-edit', { detail: { app: 'setlist', field: field, value: value } }));
    }

    // ---- scrolling -----------------------------------------------------

    function status(line) {
      $('readerStatus').textContent = line;
    }

    function scrollLabels() {
      var on = Boolean(scroll);
      $('autoScroll').textContent = on ? texts.scrollStop : texts.scrollStart;
      $('fullscreenAutoScroll').textContent = on ? texts.scrollStopCompact : texts.scrollStartCompact;
    }

    function stopScroll() {
      if (!scroll) return;
      cancelAnimationFrame(scroll.frame);
      scroll = null;
      status('');
      scrollLabels();
    }

    function frame() {
      if (!scroll) return;
      var elapsed = performance.now() - scroll.start;
      if (elapsed < scroll.wait) {
        status('Scrollen begint over ' + Math.ceil((scroll.wait - elapsed) / 1000) + ' s');
      } else {
        status('Meescrollen · ' + minutesSeconds(elapsed) + (scroll.planned ? ' / ' + minutesSeconds(scroll.planned) : ''));
        scroller.scrollTop = scroll.origin + (elapsed - scroll.wait) * scroll.rate;
        if (scroller.scrollTop >= scroller.scrollHeight - scroller.clientHeight - 1) return stopScroll();
      }
      scroll.frame = requestAnimationFrame(frame);
    }

    // The labels change first: the controls may wrap differently, and the
    // room left for the text decides the distance.
    function startScroll() {
      var song = currentSong();
      if (!song) return;
      scroll = { frame: 0 };
      scrollLabels();
      var distance = scroller.scrollHeight - scroller.clientHeight;
      if (distance <= 0) {
        scroll = null;
        return scrollLabels();
      }
      Object.assign(scroll, scrollPlan(song, distance), { start: performance.now(), origin: scroller.scrollTop });
      frame();
    }

    function autoScroll() {
      if (scroll) stopScroll();
      else startScroll();
    }

    // ---- text, chords and font -----------------------------------------

    function applyFont() {
      text.style.fontSize = font + 'px';
    }

    function setFont(value, byUser) {
      var next = clampFont(value);
      if (!Number.isFinite(next)) return;
      var changed = next !== font;
      font = next;
      applyFont();
      store(keys.font, String(font));
      if (changed && byUser) preference('lyricFont', font);
    }

    function chordLabels() {
      $('toggleChords').textContent = chords ? texts.chordsOn : texts.chordsOff;
      $('fullscreenChords').textContent = chords ? texts.chordsOnCompact : texts.chordsOffCompact;
      ['toggleChords', 'fullscreenChords'].forEach(function (id) {
        $(id).setAttribute('aria-pressed', chords ? 'true' : 'false');
      });
    }

    function renderText(song) {
      var look = window.DivadiPresentation;
      if (look && typeof look.renderLyrics === 'function') look.renderLyrics(text, song, chords);
      else plainLyrics(text, song, chords);
      $('lyricsNotes').textContent = song.notes || '';
    }

    function renderHead(song) {
      var look = window.DivadiPresentation;
      var title = $('lyricsTitle');
      title.textContent = song.title || '';
      if (look && typeof look.markTitle === 'function') look.markTitle(title, song);
      if (look && typeof look.songMeta === 'function') look.songMeta($('lyricsMeta'), song);
      else $('lyricsMeta').textContent = song.artist || '';
    }

    // The text is drawn again only when what it shows changed; `keepPlace`
    // keeps the reading position (a profile that switched chords).
    function renderSong(song, force, keepPlace) {
      var d = data();
      var key = JSON.stringify([song, d.current_index, d.active_set || '', chords]);
      renderHead(song);
      if (key === snapshot && !force) return;
      snapshot = key;
      stopScroll();
      chordLabels();
      var place = scroller.scrollTop;
      renderText(song);
      scroller.scrollTop = keepPlace ? place : 0;
    }

    function setChords(on, byUser) {
      var next = Boolean(on);
      if (next === chords) return;
      chords = next;
      store(keys.chords, chords ? 'true' : 'false');
      var song = currentSong();
      if (song && shown(panel)) renderSong(song, true, !byUser);
      else chordLabels();
      if (byUser) preference('showChords', chords);
    }

    // ---- full screen ---------------------------------------------------

    function fullscreen(on) {
      var android = host();
      if (android && typeof android.setReaderFullscreen === 'function') return android.setReaderFullscreen(on);
      // The desktop window follows the page's full-screen request; older
      // web views know only the prefixed names.
      var root = document.documentElement;
      var current = document.fullscreenElement || document.webkitFullscreenElement;
      var enter = root.requestFullscreen || root.webkitRequestFullscreen;
      var leave = document.exitFullscreen || document.webkitExitFullscreen;
      try {
        var asked = on ? enter && !current && enter.call(root) : leave && current && leave.call(document);
        if (asked && typeof asked.catch === 'function') asked.catch(function () {});
      } catch (ignored) {}
    }

    function reading() {
      return panel.classList.contains('reading-fullscreen');
    }

    function enterFullscreen() {
      stopScroll();
      panel.classList.add('reading-fullscreen');
      $('fullscreenControls').classList.remove('hidden');
      $('lyricsControls').classList.add('hidden');
      fullscreen(true);
      $('closeFullscreen').focus();
    }

    function leaveFullscreen() {
      if (!reading()) return;
      stopScroll();
      panel.classList.remove('reading-fullscreen');
      $('fullscreenControls').classList.add('hidden');
      $('lyricsControls').classList.remove('hidden');
      fullscreen(false);
    }

    // ---- opening and closing -------------------------------------------

    function open() {
      var song = currentSong();
      if (!song) return;
      panel.classList.remove('hidden');
      renderSong(song, true, false);
      workspaces.syncScrollLock();
      $('closeLyrics').focus();
    }

    function close() {
      leaveFullscreen();
      stopScroll();
      panel.classList.add('hidden');
      workspaces.syncScrollLock();
    }

    function render() {
      if (!shown(panel)) return;
      var song = currentSong();
      if (!song || blocked(song.id)) return close();
      renderSong(song, false, false);
    }

    // ---- touch ---------------------------------------------------------

    function distance(touches) {
      return Math.hypot(touches[0].clientX - touches[1].clientX, touches[0].clientY - touches[1].clientY);
    }

    function context() {
      var d = data();
      return JSON.stringify([d.active_set || '', d.current || '', d.current_index]);
    }

    function onControls(target) {
      return Boolean(target.closest('button, .lyrics-controls, .fullscreen-controls, .reader-nav'));
    }

    function touchStart(event) {
      if (event.target.closest('.reader-nav') && event.touches.length > 1) return event.preventDefault();
      if (scroller.contains(event.target)) stopScroll();
      if (event.touches.length === 2 && scroller.contains(event.target)) {
        pinch = { distance: distance(event.touches), font: font };
        swiping = null;
        return;
      }
      pinch = null;
      var single = event.touches.length === 1 && !onControls(event.target);
      swiping = single ? { x: event.touches[0].clientX, y: event.touches[0].clientY, dx: 0, dy: 0, context: context() } : null;
    }

    function touchMove(event) {
      if (event.target.closest('.reader-nav') && event.touches.length > 1) return event.preventDefault();
      if (pinch && event.touches.length === 2) {
        event.preventDefault();
        setFont(pinch.font * (distance(event.touches) / pinch.distance), true);
        return;
      }
      if (!swiping) return;
      if (event.touches.length !== 1) {
        swiping = null;
        return;
      }
      swiping.dx = event.touches[0].clientX - swiping.x;
      swiping.dy = event.touches[0].clientY - swiping.y;
      var across = Math.abs(swiping.dx);
      var down = Math.abs(swiping.dy);
      if (down > swipe.cancelY && down >= across) swiping = null;
      else if (across > swipe.holdX && across > swipe.ratio * down) event.preventDefault();
    }

    function touchEnd(event) {
      if (event.touches.length < 2) pinch = null;
      var gesture = swiping;
      swiping = null;
      if (!gesture || event.touches.length) return;
      var touch = event.changedTouches[0];
      if (touch) {
        gesture.dx = touch.clientX - gesture.x;
        gesture.dy = touch.clientY - gesture.y;
      }
      var across = Math.abs(gesture.dx);
      if (gesture.context !== context() || String(window.getSelection()) !== '') return;
      if (across < swipe.pressX || across <= swipe.ratio * Math.abs(gesture.dy)) return;
      var target = $(gesture.dx < 0 ? 'readerNext' : 'readerPrevious');
      if (target.disabled || isBusy()) return;
      stopScroll();
      target.click();
    }

    // ---- wiring --------------------------------------------------------

    function on(id, type, handler) {
      $(id).addEventListener(type, handler);
    }

    on('openLyrics', 'click', open);
    on('closeLyrics', 'click', close);
    on('autoScroll', 'click', autoScroll);
    on('fullscreenAutoScroll', 'click', autoScroll);
    on('toggleChords', 'click', function () {
      setChords(!chords, true);
    });
    on('fullscreenChords', 'click', function () {
      setChords(!chords, true);
    });
    on('fontSmaller', 'click', function () {
      stopScroll();
      setFont(font - fontRange.step, true);
    });
    on('fontLarger', 'click', function () {
      stopScroll();
      setFont(font + fontRange.step, true);
    });
    on('lyricsFullscreen', 'click', enterFullscreen);
    on('closeFullscreen', 'click', leaveFullscreen);
    scroller.addEventListener('wheel', stopScroll, { passive: true });
    panel.addEventListener('touchstart', touchStart, { passive: false });
    panel.addEventListener('touchmove', touchMove, { passive: false });
    panel.addEventListener('touchend', touchEnd);
    panel.addEventListener('touchcancel', function () {
      swiping = null;
      pinch = null;
    });
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') stopScroll();
    });
    window.addEventListener('divadi-idle', stopScroll);

    applyFont();
    chordLabels();
    scrollLabels();

    window.DivadiReader = {
      get font() {
        return font;
      },
      setFont: function (value) {
        setFont(Number(value), true);
      },
      get chords() {
        return chords;
      },
      setChords: function (flag) {
        setChords(flag, true);
      },
      get scrolling() {
        return Boolean(scroll);
      },
      setScrolling: function (flag) {
        if (Boolean(flag) !== Boolean(scroll)) autoScroll();
      },
      profile: function () {
        return { lyricFont: font, showChords: chords };
      },
      applyProfile: function (value) {
        var given = value || {};
        applying = true;
        try {
          if (Number.isInteger(given.lyricFont) && given.lyricFont >= fontRange.low && given.lyricFont <= fontRange.high) {
            setFont(given.lyricFont, false);
          }
          if (typeof given.showChords === 'boolean') setChords(given.showChords, false);
        } finally {
          applying = false;
        }
      },
    };

    return { render: render };
  };
})();
