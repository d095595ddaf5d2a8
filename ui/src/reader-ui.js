// The reader: the current song's lyrics on stage, with chords on request,
// automatic scrolling timed to the song, font size by buttons or pinch,
// swipes to the neighbouring songs and a full-screen mode. Its preferences
// are `window.DivadiReader`, which member profiles carry.

import { $ } from './lib/dom.js';
import { markTitle, renderLyrics, songMeta } from './presentation/title-marks.js';
import { createAutoScroll } from './reader/auto-scroll.js';
import { currentSong, isBlocked } from './reader/current-song.js';
import { createFullscreen } from './reader/fullscreen.js';
import { fontRange } from './reader/reader-rules.js';
import { createReadingSettings } from './reader/reading-settings.js';
import { shown } from './reader/shown.js';
import { watchTouch } from './reader/touch.js';

function renderHead(song) {
  const title = $('lyricsTitle');
  title.textContent = song.title || '';
  markTitle(title, song);
  songMeta($('lyricsMeta'), song);
}

function wireButtons({ open, close, autoScroll, stepFont, settings, full }) {
  const on = (id, type, handler) => $(id).addEventListener(type, handler);
  on('openLyrics', 'click', open);
  on('closeLyrics', 'click', close);
  on('autoScroll', 'click', autoScroll);
  on('fullscreenAutoScroll', 'click', autoScroll);
  on('toggleChords', 'click', () => settings.setChords(!settings.chords, true));
  on('fullscreenChords', 'click', () => settings.setChords(!settings.chords, true));
  on('fontSmaller', 'click', () => stepFont(-fontRange.step));
  on('fontLarger', 'click', () => stepFont(fontRange.step));
  on('lyricsFullscreen', 'click', full.enter);
  on('closeFullscreen', 'click', full.leave);
}

// Pinch for the font, swipes for the neighbouring songs; a swipe counts
// only in the show context it began in.
function watchGestures(panel, scroller, { settings, stopScroll, isBusy, data }) {
  watchTouch(panel, scroller, {
    get font() {
      return settings.font;
    },
    setFont: (value) => settings.setFont(value, true),
    stopScroll,
    isBusy,
    context() {
      const d = data();
      return JSON.stringify([d.active_set || '', d.current || '', d.current_index]);
    },
  });
}

// `window.DivadiReader`: the preferences a member profile carries, and the
// scrolling the assistant may switch.
function readerApi(settings, scroll, autoScroll) {
  return {
    get font() {
      return settings.font;
    },
    setFont: (value) => settings.setFont(Number(value), true),
    get chords() {
      return settings.chords;
    },
    setChords: (flag) => settings.setChords(flag, true),
    get scrolling() {
      return scroll.running;
    },
    setScrolling(flag) {
      if (Boolean(flag) !== scroll.running) autoScroll();
    },
    profile: () => ({ lyricFont: settings.font, showChords: settings.chords }),
    applyProfile: settings.applyProfile,
  };
}

window.initReader = function initReader(options) {
  const { read, isBusy, workspaces } = options;
  const panel = $('lyricsPanel');
  const scroller = $('lyricsScroll');
  const text = $('lyricsText');
  const data = () => read() || {};
  const scroll = createAutoScroll(scroller);
  const stopScroll = scroll.stop;
  const full = createFullscreen(panel, stopScroll);
  let snapshot = '';

  const settings = createReadingSettings(text, (byUser) => {
    const song = currentSong(data());
    if (song && shown(panel)) renderSong(song, true, !byUser);
    else settings.chordLabels();
  });

  // The text is drawn again only when what it shows changed; `keepPlace`
  // keeps the reading position (a profile that switched chords).
  function renderSong(song, force, keepPlace) {
    const d = data();
    const key = JSON.stringify([song, d.current_index, d.active_set || '', settings.chords]);
    renderHead(song);
    if (key === snapshot && !force) return;
    snapshot = key;
    stopScroll();
    settings.chordLabels();
    const place = scroller.scrollTop;
    renderLyrics(text, song, settings.chords);
    $('lyricsNotes').textContent = song.notes || '';
    scroller.scrollTop = keepPlace ? place : 0;
  }

  function autoScroll() {
    if (scroll.running) stopScroll();
    else scroll.start(currentSong(data()));
  }

  function open() {
    const song = currentSong(data());
    if (!song) return;
    panel.classList.remove('hidden');
    renderSong(song, true, false);
    workspaces.syncScrollLock();
    $('closeLyrics').focus();
  }

  function close() {
    full.leave();
    stopScroll();
    panel.classList.add('hidden');
    workspaces.syncScrollLock();
  }

  function render() {
    if (!shown(panel)) return;
    const song = currentSong(data());
    if (!song || isBlocked(data(), song.id)) return close();
    renderSong(song, false, false);
  }

  function stepFont(by) {
    stopScroll();
    settings.setFont(settings.font + by, true);
  }

  wireButtons({ open, close, autoScroll, stepFont, settings, full });
  scroller.addEventListener('wheel', stopScroll, { passive: true });
  watchGestures(panel, scroller, { settings, stopScroll, isBusy, data });
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') stopScroll();
  });
  window.addEventListener('divadi-idle', stopScroll);
  scroll.labels();

  window.DivadiReader = readerApi(settings, scroll, autoScroll);
  return { render };
};
