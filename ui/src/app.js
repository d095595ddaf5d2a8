// The page shell: the one road to the native side (`api`), the one way to
// run a changing action (`action`), the current and next song with the song
// list, and the start of every feature screen.
//
// Feature screens are optional here: each is started only when its script
// put its start function on `window`, so the page keeps working while a
// screen's file is missing.
(function () {
  'use strict';

  var texts = {
    asleep: 'App gepauzeerd na zes uur; tik om verder te gaan.',
    expired: 'De opdracht is vervallen doordat de app pauzeerde. Voer de handeling opnieuw uit.',
    paused: 'De app pauzeerde tijdens de opdracht. Open de app opnieuw en controleer de huidige stand.',
    lanRefused: 'Sta lokale netwerktoegang toe om bandapparaten te verbinden. Je bibliotheek blijft beschikbaar.',
    unreachable: 'Geen verbinding met de app',
    noSong: 'Kies een nummer',
    missing: 'Nummer ontbreekt',
    allSongs: 'Alle nummers',
    renamed: 'Apparaatnaam opgeslagen. Koppelingen blijven behouden.',
  };

  // Paths that reach other devices on the local network; an Android host
  // must be asked for that permission first.
  var lanPaths = ['peer/create', 'peer/join', 'peer/mode', 'peer/access', 'bridge/pair', 'output/arm', 'output/discover'];
  var midiDiscoveryPaths = ['output/arm', 'output/discover'];
  var doublePressMs = 450;
  var rowsPerChunk = 50;

  var web = window.DivadiWeb || null;
  var desktop = !web;

  var data = null;
  // Requests are numbered as they are asked, so that a screen that reads
  // part of the state on its own can tell which of two answers is newer.
  var asks = 0;
  var dataAsked = 0;
  var busy = false;
  var refreshEpoch = 0;
  var refreshing = false;
  var syncing = false;
  var pendingLink = null;
  var lastPress = null;
  var cache = { identity: '', songs: '', sets: '' };
  // The song buttons by index, and the indices now marked current and next.
  var songRows = [];
  var marked = { current: -1, next: -1 };
  var laterPending = false;
  // The state view the song list and its title marks were last painted
  // from; null after the title colours changed.
  var largePainted = null;
  var screens = {};
  var workspaces = { open: function () {}, close: function () {}, syncScrollLock: function () {} };
  var presentation = null;

  function $(id) {
    return document.getElementById(id);
  }

  function shown(element) {
    return Boolean(element) && !element.classList.contains('hidden');
  }

  function show(element, on) {
    if (element) element.classList.toggle('hidden', !on);
  }

  function setText(id, text) {
    var element = $(id);
    if (element) element.textContent = text;
  }

  function messageOf(error) {
    return (error && error.message) || String(error || texts.unreachable);
  }

  function notice(text) {
    setText('notice', text);
  }

  function androidHost() {
    return window.DivadiSetlistAndroid || window.MixlaneAndroid || null;
  }

  // ---- activity epochs -------------------------------------------------

  function activity() {
    return window.DivadiActivity || null;
  }

  function asleep() {
    var watch = activity();
    return Boolean(watch && watch.sleeping);
  }

  function epoch() {
    var watch = activity();
    return watch ? watch.epoch : 0;
  }

  function lapsed(since) {
    return asleep() || epoch() !== since;
  }

  // The touch still on its way to the native side, or nothing.
  function touchInFlight() {
    var watch = activity();
    var ready = watch && watch.ready;
    return (typeof ready === 'function' ? ready.call(watch) : ready) || null;
  }

  // ---- the road to the native side -------------------------------------

  function needsLanAccess(path, body) {
    return lanPaths.indexOf(path) >= 0 || (path === 'peer/settings' && body && body.enabled === true);
  }

  // The host answers asynchronously with a `show-lan` event carrying the id
  // it was asked with; other answers in flight are not ours.
  function askLanAccess(host) {
    var id = crypto.randomUUID();
    return new Promise(function (resolve) {
      window.addEventListener('show-lan', function answer(event) {
        var detail = event.detail || {};
        if (detail.id !== id) return;
        window.removeEventListener('show-lan', answer);
        resolve(detail.granted === true);
      });
      host.requestAccess(id);
    });
  }

  function invoke(command, args) {
    var bridge = window.DivadiNative;
    if (!bridge || typeof bridge.invoke !== 'function') return Promise.reject(new Error(texts.unreachable));
    return bridge.invoke(command, args);
  }

  // Without a touch in flight or a question to the host, the request
  // leaves before `api` returns, ahead of whatever the caller paints then.
  async function api(path, body) {
    if (body === undefined) body = {};
    var since = epoch();
    if (asleep()) throw new Error(texts.asleep);
    var touch = touchInFlight();
    if (touch) await touch;
    var host = androidHost();
    if (host && typeof host.requestAccess === 'function' && needsLanAccess(path, body)) {
      var granted = await askLanAccess(host);
      if (path === 'peer/access') return { granted: granted };
      if (!granted) throw new Error(texts.lanRefused);
    }
    if (lapsed(since)) throw new Error(texts.expired);
    if (midiDiscoveryPaths.indexOf(path) >= 0 && host && typeof host.setMidiDiscovery === 'function') {
      host.setMidiDiscovery(true);
    }
    if (path === 'peer/access' && !host) return { granted: true };
    var reply = await invoke('show_api', { path: path, body: body });
    if (lapsed(since)) throw new Error(texts.paused);
    return reply;
  }

  function ask() {
    asks += 1;
    return asks;
  }

  function viewAsked() {
    return dataAsked;
  }

  function viewOf(reply) {
    return reply && typeof reply === 'object' && reply.state && typeof reply.state === 'object' ? reply.state : reply;
  }

  // A failed action is never repeated: the state is read again so that the
  // page shows what holds, and the user decides.
  async function action(path, body) {
    if (busy) return undefined;
    refreshEpoch += 1;
    busy = true;
    try {
      var asked = ask();
      var asking = api(path, body);
      render();
      var reply = await asking;
      data = viewOf(reply);
      dataAsked = asked;
      notice(reply && typeof reply.warning === 'string' ? reply.warning : '');
      return reply;
    } catch (error) {
      notice(messageOf(error));
      try {
        var again = ask();
        data = viewOf(await api('state'));
        dataAsked = again;
      } catch (ignored) {}
      return undefined;
    } finally {
      pendingLink = null;
      busy = false;
      render();
    }
  }

  // An answer that raced an action is dropped: the action's reply is newer.
  async function refresh() {
    if (refreshing || asleep() || busy) return;
    refreshing = true;
    var started = refreshEpoch;
    try {
      var asked = ask();
      var view = viewOf(await api('state'));
      if (started !== refreshEpoch || busy) return;
      data = view;
      dataAsked = asked;
      render();
    } finally {
      refreshing = false;
    }
  }

  function requestSync() {
    if (asleep() || syncing) return;
    syncing = true;
    api('sync/now')
      .catch(function () {})
      .then(function () {
        syncing = false;
      });
  }

  function read() {
    return data;
  }

  function isBusy() {
    return busy;
  }

  // ---- the shown list ----------------------------------------------------

  function activeSet() {
    if (!data || !data.active_set) return null;
    return (data.sets || []).filter(function (set) {
      return set.id === data.active_set;
    })[0] || null;
  }

  // Song ids of the shown list; without a set list the playback order
  // holds only songs.
  function listedIds() {
    var set = activeSet();
    if (set) return set.songs || [];
    return (data.playback_songs || []).filter(function (entry) {
      return typeof entry === 'string';
    });
  }

  // Songs by id, built once per state view: a list of thousands of songs
  // looks up every entry on each render.
  var songIndex = { view: null, byId: null };

  function songById(id) {
    if (songIndex.view !== data) {
      var byId = new Map();
      (data.display_songs || data.songs || []).forEach(function (song) {
        if (!byId.has(song.id)) byId.set(song.id, song);
      });
      songIndex = { view: data, byId: byId };
    }
    return songIndex.byId.get(id) || null;
  }

  // One song of a view whose index is not built yet: the first paint after
  // a change looks up two songs and leaves the index to the list after it.
  function oneSong(id) {
    if (songIndex.view === data) return songById(id);
    return (data.display_songs || data.songs || []).find(function (song) {
      return song.id === id;
    }) || null;
  }

  function currentIndex() {
    return typeof data.current_index === 'number' ? data.current_index : -1;
  }

  // After the last song the first one is next; a set of one song is its own
  // next song.
  function nextIndex(length) {
    return (currentIndex() + 1) % (length || 1);
  }

  function clock(seconds) {
    var rest = seconds % 60;
    return Math.floor(seconds / 60) + ':' + (rest < 10 ? '0' : '') + rest;
  }

  // ---- render ------------------------------------------------------------

  function renderScreen(name) {
    var screen = screens[name];
    if (screen && typeof screen.render === 'function') screen.render();
  }

  function renderIdentity() {
    var identity = data.identity || {};
    var colors = window.DivadiSongColors;
    if (desktop && colors && typeof colors.legacyDeviceName === 'function') colors.legacyDeviceName(identity.name || '');
    var key = JSON.stringify(identity);
    if (key === cache.identity) return;
    cache.identity = key;
    var input = $('installationName');
    if (input) input.value = identity.name || '';
    var id = identity.id || '';
    var parts = [identity.platform, identity.model, id ? 'Apparaat-ID: ' + id.slice(-8) : ''].filter(Boolean);
    var line = $('deviceIdentification');
    if (!line) return;
    line.textContent = parts.join(' · ');
    line.title = id;
  }

  function renderFirstStart() {
    var first = !(data.songs || []).length && !(data.sets || []).length;
    document.body.classList.toggle('first-run', first);
    show($('firstLibrary'), first);
  }

  // Without a song the marks of the song shown before are taken off.
  function markTitle(element, song) {
    var look = window.DivadiPresentation;
    if (look && typeof look.markTitle === 'function') look.markTitle(element, song);
  }

  function renderCurrent(ids) {
    var song = data.current ? oneSong(data.current) : null;
    var title = $('title');
    title.textContent = song ? song.title : texts.noSong;
    markTitle(title, song);
    var look = window.DivadiPresentation;
    var meta = $('songMeta');
    if (look && typeof look.songMeta === 'function' && song) look.songMeta(meta, song);
    else if (meta) meta.textContent = '';

    var at = nextIndex(ids.length);
    var nextId = ids[at];
    var nextSong = nextId === undefined ? null : oneSong(nextId);
    var nextName = nextId === undefined ? '' : nextSong ? nextSong.title : texts.missing;
    setText('nextTitle', nextName ? 'Hierna: ' + nextName : '');
    setText('nextButtonTitle', nextName);
    var label = nextName ? 'Volgende: ' + nextName : 'Volgende';
    $('next').title = label;
    $('next').setAttribute('aria-label', label);
    setText('readerNextTitle', nextName);
    $('readerNext').title = label;
    $('readerNext').setAttribute('aria-label', label);
  }

  function renderSetChoice() {
    var select = $('setSelect');
    var sets = data.sets || [];
    var key = JSON.stringify(sets.map(function (set) {
      return [set.id, set.name];
    }));
    if (key !== cache.sets) {
      cache.sets = key;
      var options = [new Option(texts.allSongs, '')].concat(sets.map(function (set) {
        return new Option(set.name, set.id);
      }));
      select.replaceChildren.apply(select, options);
    }
    select.value = data.active_set || '';
    var set = activeSet();
    show($('emptySet'), Boolean(set) && !(set.songs || []).length);
    show($('editActiveSet'), Boolean(set));
  }

  function breakLine(entry) {
    var line = document.createElement('p');
    line.className = 'set-break';
    var seconds = entry.duration_seconds || 0;
    line.textContent = (entry.name || '') + (seconds ? ' · ' + clock(seconds) : '');
    return line;
  }

  function songButton(id, index) {
    var song = songById(id);
    var button = document.createElement('button');
    button.type = 'button';
    button.className = 'song';
    button.dataset.song = id;
    button.dataset.index = String(index);
    var number = document.createElement('span');
    number.className = 'song-number';
    number.textContent = String(index + 1);
    var title = document.createElement('span');
    title.className = 'song-title';
    title.textContent = song ? song.title : texts.missing;
    if (!song) {
      button.dataset.unavailable = 'true';
      button.disabled = true;
    }
    button.append(number, title);
    return button;
  }

  // What the song list is built from: the active set, its song ids with
  // their titles, and its breaks.
  function listKey(ids, breaks) {
    return JSON.stringify({
      set: data.active_set || '',
      songs: ids.map(function (id) {
        var song = songById(id);
        return [id, song ? song.title : null];
      }),
      breaks: breaks,
    });
  }

  // The rows go into chunks of a fixed size: a mark that moves lays out the
  // chunk it is in, not every row of a list of thousands.
  function chunked(rows) {
    var chunks = [];
    for (var start = 0; start < rows.length; start += rowsPerChunk) {
      var chunk = document.createElement('div');
      chunk.className = 'song-chunk';
      chunk.append.apply(chunk, rows.slice(start, start + rowsPerChunk));
      chunks.push(chunk);
    }
    return chunks;
  }

  function rebuildSongList(ids, breaks) {
    var rows = [];
    var buttons = [];
    var breaksBefore = function (index, last) {
      breaks.forEach(function (entry) {
        if (entry.before_index === index || (last && entry.before_index > index)) rows.push(breakLine(entry));
      });
    };
    ids.forEach(function (id, index) {
      breaksBefore(index, false);
      buttons.push(songButton(id, index));
      rows.push(buttons[index]);
    });
    breaksBefore(ids.length, true);
    var list = $('songs');
    list.replaceChildren.apply(list, chunked(rows));
    songRows = buttons;
    marked = { current: -1, next: -1 };
  }

  function renderSongList(ids) {
    var set = activeSet();
    var breaks = set ? set.breaks || [] : [];
    var key = listKey(ids, breaks);
    if (key === cache.songs) return;
    cache.songs = key;
    rebuildSongList(ids, breaks);
  }

  function markRow(index, current, next) {
    var button = songRows[index];
    if (!button) return;
    button.classList.toggle('active', index === current);
    if (index === current) button.setAttribute('aria-current', 'true');
    else button.removeAttribute('aria-current');
    button.classList.toggle('next-song', index === next);
  }

  // Only the buttons whose marks move are touched.
  function renderMarks(ids) {
    var current = currentIndex();
    var next = ids.length ? nextIndex(ids.length) : -1;
    if (current === marked.current && next === marked.next) return;
    [marked.current, marked.next, current, next].forEach(function (index) {
      markRow(index, current, next);
    });
    marked = { current: current, next: next };
  }

  function renderTitleMarks() {
    var look = window.DivadiPresentation;
    if (!look || typeof look.markTitle !== 'function') return;
    songRows.forEach(function (button) {
      markTitle(button.querySelector('.song-title'), songById(button.dataset.song));
    });
  }

  function blocked(id) {
    var list = (data.view && data.view.blocked) || [];
    return list.indexOf(id) >= 0;
  }

  // One walk of the page's buttons: every one but the songs follows the
  // busy mark, and one marked unavailable stays disabled.
  function renderButtons(ids) {
    document.querySelectorAll('button:not(.song), button[data-unavailable="true"]').forEach(function (button) {
      button.disabled = busy || button.dataset.unavailable === 'true';
    });
    ['previous', 'next', 'readerPrevious', 'readerNext'].forEach(function (id) {
      if ($(id)) $(id).disabled = busy || !ids.length;
    });
    var link = $('link');
    if (link) {
      link.checked = pendingLink !== null ? pendingLink : Boolean(data.mixlane_link);
      link.disabled = busy;
    }
    $('setSelect').disabled = busy;
    var current = data.current ? oneSong(data.current) : null;
    $('openLyrics').disabled = busy || !current || blocked(data.current);
  }

  function renderFollow(force) {
    if (!presentation || typeof presentation.followList !== 'function') return;
    var live = Boolean(data && data.network && data.network.following_live) || document.body.classList.contains('following-live');
    presentation.followList(live, (data && data.active_set) || null, data ? currentIndex() : -1, Boolean(force));
  }

  // The current and next song, the controls and an open reader (which
  // shows the current song too) are painted at once; what may be large (the
  // song list when it changed, title colours, the feature screens) waits
  // until that frame is on screen.
  function render() {
    renderScreen('mirl');
    renderScreen('gateway');
    if (!data) {
      document.querySelectorAll('button, #setSelect, #link').forEach(function (control) {
        control.disabled = true;
      });
      return;
    }
    var ids = listedIds();
    renderCurrent(ids);
    renderIdentity();
    renderFirstStart();
    renderSetChoice();
    renderMarks(ids);
    renderButtons(ids);
    renderScreen('reader');
    renderAfterPaint();
  }

  function renderAfterPaint() {
    if (laterPending) return;
    laterPending = true;
    requestAnimationFrame(function () {
      setTimeout(function () {
        laterPending = false;
        renderLarge();
      });
    });
  }

  // While an action runs, the view is the one painted before: the song
  // list is not looked at again, so the reply does not wait for it.
  function renderLarge() {
    if (largePainted !== data) {
      largePainted = data;
      var ids = listedIds();
      renderSongList(ids);
      renderMarks(ids);
      renderTitleMarks();
    }
    ['midi', 'metronome', 'agenda', 'library', 'sets', 'network', 'cloud', 'output', 'scopes', 'onboarding', 'webBridge'].forEach(
      renderScreen,
    );
    renderFollow(false);
    renderScreen('samples');
  }

  // ---- controls ----------------------------------------------------------

  function on(id, type, handler) {
    var element = $(id);
    if (element) element.addEventListener(type, handler);
  }

  function step(direction) {
    action('song/step', { direction: direction });
  }

  function selectionHolds(set, index, id) {
    return Boolean(data) && (data.active_set || '') === set && data.current_index === index && data.current === id;
  }

  // A second press on the same entry within the double-press time opens the
  // reader once the first selection has come through; the second press does
  // not select again.
  function pressSong(event) {
    var button = event.target.closest('button.song');
    if (!button || button.dataset.unavailable === 'true' || !data) return;
    var set = data.active_set || '';
    var index = Number(button.dataset.index);
    var id = button.dataset.song;
    var key = JSON.stringify([set, index, id]);
    var now = Date.now();
    var keyboard = event.detail === 0;
    var last = lastPress;
    if (!keyboard && last && last.key === key && now - last.time <= doublePressMs) {
      lastPress = null;
      last.pending.then(function (reply) {
        if (reply && !busy && selectionHolds(set, index, id) && !shown($('panel'))) $('openLyrics').click();
      });
      return;
    }
    if (busy) return;
    var pending = action('song/select', { id: id, index: index });
    lastPress = keyboard ? null : { key: key, time: now, pending: pending };
  }

  function openSetEditor(remove) {
    var editor = screens.sets;
    if (editor && typeof editor.openSetEditor === 'function' && data && data.active_set) {
      editor.openSetEditor(data.active_set, remove);
    }
  }

  async function renameDevice() {
    var input = $('installationName');
    var reply = await action('device/rename', { name: input ? input.value : '' });
    setText('deviceNameResult', reply ? texts.renamed : $('notice').textContent);
  }

  function toggleLink(event) {
    if (busy) {
      render();
      return;
    }
    pendingLink = event.target.checked;
    action('link/set', { enabled: pendingLink });
  }

  function editable(target) {
    if (!target || !target.closest) return false;
    return Boolean(target.closest('input, textarea, select, [contenteditable=""], [contenteditable="true"]'));
  }

  function dialogOpen() {
    return Boolean(document.querySelector('dialog[open]'));
  }

  function escape() {
    var reader = $('lyricsPanel');
    if (shown(reader)) {
      if (reader.classList.contains('reading-fullscreen') && $('closeFullscreen')) $('closeFullscreen').click();
      if ($('closeLyrics')) $('closeLyrics').click();
      return;
    }
    if (shown($('panel'))) workspaces.close();
  }

  function onKey(event) {
    if (event.defaultPrevented || dialogOpen()) return;
    if (shown($('outputConfirmation'))) {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      $('outputCancel').click();
      return;
    }
    if (event.key === 'Escape') {
      escape();
      return;
    }
    if (event.key !== 'ArrowRight' && event.key !== 'ArrowLeft') return;
    if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey || event.repeat) return;
    if (shown($('panel')) || editable(event.target)) return;
    event.preventDefault();
    step(event.key === 'ArrowRight' ? 1 : -1);
  }

  // Closing the reader or the panel may leave the current song out of view
  // while following a leader.
  function watchCovers() {
    var observer = new MutationObserver(function (changes) {
      var closed = changes.some(function (change) {
        return change.target.classList.contains('hidden') && !String(change.oldValue).split(' ').includes('hidden');
      });
      if (closed) requestAnimationFrame(function () {
        renderFollow(true);
      });
    });
    ['panel', 'lyricsPanel'].forEach(function (id) {
      if ($(id)) observer.observe($(id), { attributes: true, attributeFilter: ['class'], attributeOldValue: true });
    });
  }

  function wireControls() {
    on('songs', 'click', pressSong);
    on('next', 'click', function () {
      step(1);
    });
    on('readerNext', 'click', function () {
      step(1);
    });
    on('previous', 'click', function () {
      step(-1);
    });
    on('readerPrevious', 'click', function () {
      step(-1);
    });
    on('setSelect', 'change', function (event) {
      lastPress = null;
      action('set/select', { id: event.target.value });
    });
    on('link', 'change', toggleLink);
    on('editActiveSet', 'click', function () {
      openSetEditor(false);
    });
    on('emptySetEdit', 'click', function () {
      openSetEditor(false);
    });
    on('emptySetDelete', 'click', function () {
      openSetEditor(true);
    });
    on('saveDeviceName', 'click', renameDevice);
    on('openLibrary', 'click', function () {
      workspaces.open('library');
    });
    document.addEventListener('keydown', onKey);
    watchCovers();
  }

  // ---- preferences -------------------------------------------------------

  function valueOf(member, owner) {
    return typeof member === 'function' ? member.call(owner) : member;
  }

  var preferences = {
    profile: function () {
      var colors = window.DivadiSongColors;
      var colorProfile = colors && typeof colors.profile === 'function' ? colors.profile() : null;
      var colorMode = (colorProfile && colorProfile.colorMode) || (colors && valueOf(colors.instrument, colors)) || 'bass';
      var reader = window.DivadiReader;
      return Object.assign(
        { colorMode: colorMode },
        presentation && typeof presentation.profile === 'function' ? presentation.profile() : {},
        reader && typeof reader.profile === 'function' ? reader.profile() : {},
      );
    },
    applyProfile: function (value, member) {
      var colors = window.DivadiSongColors;
      var profile = value || {};
      if (member !== undefined && colors && typeof colors.setMember === 'function') colors.setMember(member);
      if ((profile.colorMode === 'bass' || profile.colorMode === 'guitar') && colors && typeof colors.applyProfile === 'function') {
        colors.applyProfile({ colorMode: profile.colorMode });
      }
      if (presentation && typeof presentation.applyProfile === 'function') presentation.applyProfile(profile);
      var reader = window.DivadiReader;
      if (reader && typeof reader.applyProfile === 'function') reader.applyProfile(profile);
    },
  };

  // ---- start -------------------------------------------------------------

  function startScreen(name, start, options) {
    if (typeof start !== 'function') return null;
    screens[name] = start(options) || null;
    return screens[name];
  }

  function startDesktopLater() {
    var settings = $('settingsWorkspace');
    var onboarding = window.DivadiOnboarding;
    if (onboarding && typeof onboarding.init === 'function') {
      startScreen('onboarding', onboarding.init.bind(onboarding), {
        nativeAccess: true,
        call: function (name, body) {
          return invoke('onboarding_api', { action: name, body: body });
        },
        container: $('firstLibrary') || settings,
        hostContainer: settings,
        onComplete: refresh,
      });
    }
    startScreen('webBridge', window.initWebBridge, { api: api, container: settings, service: 'setlist', read: read });
  }

  function startScreens() {
    var all = { read: read, api: api, action: action, isBusy: isBusy, refresh: refresh, workspaces: workspaces };
    var common = { read: read, api: api, action: action, isBusy: isBusy, workspaces: workspaces, ask: ask, viewAsked: viewAsked };
    if (desktop) {
      startScreen('midi', window.initMidiControls, { read: read, api: api, action: action, isBusy: isBusy });
    }
    window.DivadiSamples = startScreen('samples', window.initSamples, { api: api, read: read, isBusy: isBusy });
    startScreen('library', window.initLibraryControls, common);
    startScreen('sets', window.initSetEditor, common);
    startScreen('reader', window.initReader, { read: read, isBusy: isBusy, workspaces: workspaces });
    startScreen('agenda', window.initAgendaControls, common);
    startScreen('network', web && typeof web.initNetwork === 'function' ? web.initNetwork.bind(web) : window.initPeerControls, all);
    startScreen('cloud', window.initCloudControls, { read: read, api: api, action: action, refresh: refresh, isBusy: isBusy });
    if (desktop) startScreen('output', window.initOutputControls, common);
    startScreen('scopes', window.initScopeControls, common);
    startScreen('metronome', window.initMetronome, { read: read });
    if (desktop) startScreen('gateway', window.initGatewayClient, { read: read, api: api, refresh: refresh });
    startScreen('mirl', window.initMirl, { read: read, api: api, action: action, workspaces: workspaces });
  }

  function register() {
    window.addEventListener('divadi-song-colors-changed', function () {
      largePainted = null;
      render();
    });
    window.addEventListener('divadi-wake', function () {
      requestSync();
      refresh().catch(function () {});
    });
    window.addEventListener('online', requestSync);
    window.addEventListener('show-network', requestSync);
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'visible') requestSync();
    });
  }

  // Control characters are dropped before cutting, so a tab costs no place.
  function cleanField(value, limit) {
    var text = typeof value === 'string' ? value.replace(/[\u0000-\u001f\u007f]/g, '') : '';
    return Array.from(text).slice(0, limit).join('');
  }

  async function platformInfo() {
    var info = {};
    if (web && typeof web.deviceInfo === 'function') {
      try {
        info = (await web.deviceInfo()) || {};
      } catch (ignored) {}
    }
    var host = androidHost();
    if (host && typeof host.deviceInfo === 'function') {
      try {
        var given = JSON.parse(host.deviceInfo());
        if (given && typeof given === 'object') info = given;
      } catch (ignored) {}
    }
    return { name: cleanField(info.name, 40), platform: cleanField(info.platform, 20), model: cleanField(info.model, 100) };
  }

  async function start() {
    if (typeof window.initWorkspaces === 'function') workspaces = window.initWorkspaces();
    var look = window.DivadiPresentation;
    if (look && typeof look.init === 'function') presentation = look.init();
    if (desktop) {
      document.addEventListener('DOMContentLoaded', startDesktopLater);
      var watch = activity();
      if (watch && typeof watch.start === 'function') {
        watch.start(function (path) {
          return invoke('show_api', { path: path });
        });
      }
    }
    register();
    startScreens();
    wireControls();
    render();

    await action('device/initialize', await platformInfo());
    if (web && typeof web.start === 'function') web.start({ refresh: refresh, isBusy: isBusy });
  }

  window.DivadiUpdateBusy = function () {
    var samples = window.DivadiSamples;
    return busy || Boolean(samples && typeof samples.busy === 'function' && samples.busy());
  };
  window.DivadiSetlistPreferences = preferences;

  start();
})();
