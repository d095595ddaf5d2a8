// The output screen: output on and off, the routes to the band's gear, the
// cues of the current song sent only after the user confirmed them,
// automatic cues on own song choice, the MIDI role's hand-over and the
// history of sends. It also drives the cue bar and the reader's MIDI
// buttons. Nothing is ever sent again by itself: a failed or lost send is
// shown, and the user decides.
(function () {
  'use strict';

  var F = window.DivadiForm;
  var el = F.el;
  var T = window.DivadiOutputTexts;
  var texts = T.texts;
  var pollMs = 700;

  function $(id) {
    return document.getElementById(id);
  }

  function show(element, on) {
    if (element) element.classList.toggle('hidden', !on);
  }

  function build(panel) {
    panel.append(
      el('p', { id: 'outputState', className: 'section-status', role: 'status' }),
      el('div', { className: 'button-row' }, [
        F.button('outputArm', 'UITVOER AAN', { className: 'wide-button' }),
        F.button('outputStop', 'UITVOER STOP', { className: 'wide-button secondary' }),
      ]),
      el('div', { className: 'button-row' }, [F.button('outputPrepare', 'CUES VAN DIT NUMMER VERSTUREN', { className: 'wide-button' })]),
      F.field('Vastgepinde preset', el('select', { id: 'outputPinnedChoice' })),
      el('div', { className: 'button-row' }, [F.button('outputPinned', 'VASTGEPINDE PRESET VERSTUREN')]),
      el('p', { id: 'outputResult', className: 'section-status', role: 'status' }),
      el('details', { id: 'outputAutomaticSection', className: 'settings-subsection' }, [
        el('summary', { textContent: 'Bij eigen nummerkeuze' }),
        F.check('outputAutomatic', 'Automatisch MIDI bij mijn nummerkeuze'),
        el('div', { id: 'outputAutomaticAsk', className: 'button-row hidden' }, [F.button('outputAutomaticConfirm', 'INSCHAKELEN'), F.button('outputAutomaticCancel', 'ANNULEREN')]),
        el('p', { id: 'outputAutomaticState', className: 'section-status' }),
      ]),
      el('h4', { textContent: 'Uitvoerroutes' }),
      el('ul', { id: 'outputRoutes', className: 'entry-list' }),
      el('div', { id: 'outputRouteEditor' }, [
        F.field('Bron', el('select', { id: 'outputSource' })),
        F.field('Naam', el('input', { type: 'text', id: 'outputRouteName', maxLength: 80, autocomplete: 'off' })),
        el('div', { id: 'outputNetworkFields' }, [
          F.field('Bestemming', el('select', { id: 'outputEndpoint' })),
          el('div', { id: 'outputManualFields' }, [
            F.field('Adres', el('input', { type: 'text', id: 'outputHost', autocomplete: 'off', placeholder: '192.168.1.20' })),
            F.field('Poort', el('input', { type: 'text', id: 'outputPort', inputMode: 'numeric', autocomplete: 'off' })),
          ]),
          el('div', { id: 'outputBroadcastRow' }, [F.check('outputBroadcast', 'Gebruik deze MIDI-route ook bij ‘Alle poorten’')]),
        ]),
        el('div', { id: 'outputAndroidFields', className: 'hidden' }),
        el('div', { className: 'button-row' }, [F.button('outputSaveRoute', 'ROUTE OPSLAAN', { className: 'wide-button' }), F.button('outputNewRoute', 'NIEUWE ROUTE')]),
      ]),
      el('h4', { textContent: 'Gevonden MIDI-sessies' }),
      el('ul', { id: 'outputDiscovered', className: 'entry-list' }),
      el('div', { className: 'button-row' }, [F.button('outputDiscover', 'ZOEK MIDI-SESSIES')]),
      el('h4', { textContent: 'MIDI-apparaat' }),
      el('p', { id: 'outputRole', className: 'section-status' }),
      el('div', { id: 'outputTransfer', className: 'hidden' }, [
        F.field('Overdragen aan', el('select', { id: 'outputTransferPeer' })),
        el('div', { className: 'button-row' }, [F.button('outputTransferAsk', 'MIDI OVERDRAGEN')]),
        el('div', { id: 'outputTransferQuestion', className: 'hidden' }, [
          el('p', { id: 'outputTransferText' }),
          el('div', { className: 'button-row' }, [F.button('outputTransferConfirm', 'OVERDRAGEN'), F.button('outputTransferCancel', 'ANNULEREN')]),
        ]),
      ]),
      el('h4', { textContent: 'Laatste verzendingen' }),
      el('ul', { id: 'outputHistory', className: 'entry-list' }),
    );
  }

  // The reader's MIDI buttons, made here when the page has none yet.
  function readerButton(id, host, text) {
    if ($(id) || !$(host)) return;
    $(host).append(F.button(id, text, { data: { control: '' } }));
  }

  window.initOutputControls = function initOutputControls(options) {
    var read = options.read;
    var api = options.api;
    var action = options.action;
    var isBusy = options.isBusy;
    var workspaces = options.workspaces;
    var ask = options.ask;
    var viewAsked = options.viewAsked;
    var panel = $('outputPanel');
    if (!panel) return { render: function () {} };
    build(panel);
    readerButton('lyricsSendCues', 'lyricsControls', '▶ MIDI');
    readerButton('fullscreenSendCues', 'fullscreenControls', '▶ MIDI');
    var footerLine = el('p', { id: 'outputFooter', className: 'output-footer' });
    var footer = document.querySelector('footer');
    if (footer) footer.append(footerLine);

    var status = null;
    // Raised whenever a newer status replaces the kept one, so that a poll
    // answered before that change cannot bring back an older state.
    var statusEpoch = 0;
    // The request number taken when the kept status arrived: a state view
    // asked before that may hold an older output.
    var statusAnswered = 0;
    var ticket = null;
    var editingKey = null;
    var polling = false;
    var playing = false;
    var transfer = null;
    var seenView = null;
    var keys = { sources: '', routes: '', discovered: '', history: '', pinned: '' };

    function view() {
      return read() || {};
    }

    function current() {
      return status || view().output || {};
    }

    function settings() {
      return view().trigger_settings || {};
    }

    function result(text) {
      $('outputResult').textContent = text;
      var reader = $('readerStatus');
      var lyrics = $('lyricsPanel');
      if (reader && lyrics && lyrics.classList.contains('reading-fullscreen')) reader.textContent = text;
    }

    function blocked() {
      var network = view().network || {};
      var following = network.enabled && (network.follow || network.auto_follow);
      return Boolean(following || network.private_browse || current().eligible === false);
    }

    function followingText() {
      var network = view().network || {};
      return network.enabled && (network.follow || network.auto_follow) ? texts.following : '';
    }

    function currentSong() {
      var id = view().current;
      return (view().songs || []).filter(function (song) {
        return song.id === id;
      })[0] || null;
    }

    function openSettings() {
      var close = $('closeLyrics');
      if (close && !$('lyricsPanel').classList.contains('hidden')) close.click();
      workspaces.open('settings', 'outputPanel');
      var automatic = $('outputAutomaticSection');
      if (automatic) automatic.open = true;
    }

    // ---- sending ------------------------------------------------------------

    function dropTicket() {
      ticket = null;
      show($('outputConfirmation'), false);
    }

    // The current song when output is on; else the settings open, or the
    // user is asked to choose a song first.
    function songToSend() {
      if (!current().armed) {
        openSettings();
        return null;
      }
      var song = currentSong();
      if (!song) result(texts.noSong);
      return song;
    }

    async function prepare(presetId, extra) {
      var song = songToSend();
      if (!song) return;
      var body = Object.assign({ id: song.id }, presetId ? { preset_id: presetId } : {}, extra || {});
      try {
        var reply = await api('output/prepare', body);
        if (view().current !== song.id) {
          await api('output/cancel', { job_id: reply.job_id }).catch(function () {});
          return;
        }
        ticket = Object.assign({}, reply, { song: song.id, title: song.title });
        $('outputConfirmationText').textContent = T.confirmation(ticket);
        show($('outputConfirmation'), true);
        $('outputConfirm').focus();
      } catch (error) {
        result(F.messageOf(error));
      }
    }

    // The ticket is dropped before the call, so a second press finds none.
    async function confirm() {
      var held = ticket;
      dropTicket();
      if (!held) return;
      var reply = await action('output/execute', { job_id: held.job_id });
      result(reply ? texts.started : $('notice').textContent);
      poll();
    }

    async function cancel() {
      var held = ticket;
      dropTicket();
      if (!held) return;
      try {
        await api('output/cancel', { job_id: held.job_id });
      } catch (error) {
        result(F.messageOf(error));
      }
      poll();
    }

    async function stop() {
      dropTicket();
      try {
        await api('output/disarm');
        status = await api('output/status');
        statusAnswered = ask();
        statusEpoch += 1;
        result(texts.stopped);
      } catch (error) {
        result(F.messageOf(error));
      }
      renderOutput();
    }

    function sameShow(song, set, index) {
      var v = view();
      return v.current === song && (v.active_set || '') === set && v.current_index === index;
    }

    // Straight from full screen: executed without the confirmation only when
    // nothing moved while it was prepared; otherwise the job is cancelled.
    async function playDirect() {
      if (isBusy() || blocked() || playing || current().active) return;
      var song = songToSend();
      if (!song) return;
      playing = true;
      var set = view().active_set || '';
      var index = view().current_index;
      try {
        var reply = await api('output/prepare', { id: song.id });
        var still = sameShow(song.id, set, index) && current().armed && !blocked() && !isBusy();
        if (!still || !(await action('output/execute', { job_id: reply.job_id }))) {
          await api('output/cancel', { job_id: reply.job_id }).catch(function () {});
        } else result(texts.started);
      } catch (error) {
        result(F.messageOf(error));
      } finally {
        playing = false;
        poll();
      }
    }

    // ---- routes ---------------------------------------------------------------

    function sources() {
      var list = [['midi:all:default', texts.generalRoute]];
      var seen = { 'midi:all:default': true };
      var add = function (key, name) {
        if (seen[key]) return;
        seen[key] = true;
        list.push([key, name]);
      };
      var devices = view().devices || [];
      devices.forEach(function (device) {
        if (device.destination) add('midi:destination:' + device.destination.id, device.destination.name);
        else if (device.port) add('midi:named:' + device.port, device.port);
      });
      (view().presets || []).forEach(function (preset) {
        (preset.steps || []).forEach(function (step) {
          var known = devices.some(function (device) {
            return device.id === step.device;
          });
          if (!known && step.device !== 'All Ports') add('midi:named:' + step.device, step.device);
        });
        ((preset.trigger || {}).osc || []).forEach(function (message) {
          add('osc:' + message.device, 'OSC · ' + message.device);
        });
      });
      return list;
    }

    function android() {
      return screens.android;
    }

    function sourceIsOsc() {
      return $('outputSource').value.indexOf('osc:') === 0;
    }

    function routeBySource() {
      var key = $('outputSource').value;
      return (current().routes || []).filter(function (route) {
        return route.key === key;
      })[0] || null;
    }

    function sourceChanged() {
      var a = android();
      var androidSource = Boolean(a && a.sourceChanged($('outputSource').value, routeBySource()));
      show($('outputNetworkFields'), !androidSource);
      show($('outputAndroidFields'), androidSource);
      var osc = sourceIsOsc();
      show($('outputBroadcastRow'), !osc);
      if (osc) $('outputEndpoint').value = 'manual';
      $('outputEndpoint').disabled = osc;
      endpointChanged();
      if (!$('outputPort').value) $('outputPort').value = osc ? '9000' : '5004';
    }

    function endpointChanged() {
      show($('outputManualFields'), $('outputEndpoint').value === 'manual');
    }

    function networkRoute(key, name) {
      var osc = key.indexOf('osc:') === 0;
      var endpoint = osc ? 'manual' : $('outputEndpoint').value;
      var route = { key: key, name: name, transport: osc ? 'osc' : 'rtp_midi', host: null, port: 0, service: null, broadcast: !osc && $('outputBroadcast').checked };
      if (endpoint === 'manual') {
        var text = $('outputPort').value.trim();
        route.host = $('outputHost').value.trim();
        route.port = /^\d+$/.test(text) ? Number(text) : 0;
        if (!route.host) throw new Error(texts.badRoute);
      } else {
        var session = (current().discovered || [])[Number(endpoint.slice(8))];
        if (!session) throw new Error(texts.badRoute);
        route.service = session.service;
        route.port = session.port;
      }
      if (!name || route.port < 1 || route.port > 65535) throw new Error(texts.badRoute);
      return route;
    }

    async function saveRoutes(list, done) {
      var reply = await action('output/routes', { routes: list });
      if (reply) {
        status = null;
        statusEpoch += 1;
        poll();
      }
      result(reply ? done : $('notice').textContent);
      return Boolean(reply);
    }

    async function saveRoute() {
      var key = $('outputSource').value;
      var name = $('outputRouteName').value.trim();
      var route;
      var done = texts.routeSaved;
      try {
        var androidRoute = android() ? android().build(key, name) : null;
        if (androidRoute) done = texts.androidSaved;
        route = androidRoute || networkRoute(key, name);
      } catch (error) {
        result(F.messageOf(error));
        return;
      }
      var list = (current().routes || []).filter(function (entry) {
        return entry.key !== editingKey && entry.key !== key;
      }).concat([route]);
      if (await saveRoutes(list, done)) editingKey = route.key;
    }

    function loadRoute(route) {
      editingKey = route.key;
      if (!Array.prototype.some.call($('outputSource').options, function (option) {
        return option.value === route.key;
      })) $('outputSource').append(new Option(route.name, route.key));
      $('outputSource').value = route.key;
      $('outputRouteName').value = route.name;
      $('outputHost').value = route.host || '';
      $('outputPort').value = route.port ? String(route.port) : '';
      $('outputBroadcast').checked = Boolean(route.broadcast);
      var index = (current().discovered || []).findIndex(function (session) {
        return route.service && session.service === route.service;
      });
      $('outputEndpoint').value = index >= 0 ? 'session:' + index : 'manual';
      if (android()) android().load(route);
      sourceChanged();
    }

    function newRoute() {
      editingKey = null;
      $('outputRouteName').value = '';
      $('outputHost').value = '';
      $('outputPort').value = '';
      $('outputBroadcast').checked = false;
      sourceChanged();
    }

    function routeLine(route) {
      if (route.transport === 'android_midi') return route.name + texts.androidSuffix;
      return route.name + ' · ' + (route.service ? T.sessionName(route.service) : (route.host || '') + ':' + route.port);
    }

    // ---- automatic cues and the MIDI role ---------------------------------------

    async function setAutomatic(on) {
      show($('outputAutomaticAsk'), false);
      var body = Object.assign({}, settings(), { selection_action: on });
      var reply = await action('midi/settings', body);
      result(reply ? (on ? texts.automaticSet : texts.automaticOff) : $('notice').textContent);
    }

    async function transferRole() {
      var held = transfer;
      transfer = null;
      show($('outputTransferQuestion'), false);
      if (!held) return;
      var reply = await action('peer/cue_transfer', { to: held.to, expected: held.expected });
      result(reply ? texts.transferred : $('notice').textContent);
    }

    function askTransfer() {
      var to = $('outputTransferPeer').value;
      var peer = (current().cue_peers || []).filter(function (entry) {
        return entry.id === to;
      })[0];
      if (!peer) return;
      transfer = { to: to, expected: JSON.parse(JSON.stringify(current().cue_owner)) };
      $('outputTransferText').textContent = 'MIDI overdragen aan ' + peer.name + '? Alle voorbereide en lopende cues op dit apparaat worden gestopt. Het nieuwe apparaat blijft UIT tot je het daar zelf aanzet. Als het de nummerkeuze volgt, moet je dat daar eerst stoppen.';
      show($('outputTransferQuestion'), true);
    }

    // ---- render -----------------------------------------------------------------

    function deviceNames() {
      var chosen = settings().accompany_devices || [];
      return (view().devices || []).filter(function (device) {
        return chosen.indexOf(device.id) >= 0;
      }).map(function (device) {
        return device.name;
      });
    }

    function renderRoutes(s) {
      var editorBusy = F.focusedIn($('outputRouteEditor'));
      var sourceKey = JSON.stringify(sources());
      if (sourceKey !== keys.sources && !editorBusy) {
        keys.sources = sourceKey;
        F.fill($('outputSource'), sources());
        sourceChanged();
      }
      var discovered = s.discovered || [];
      var discoveredKey = JSON.stringify(discovered);
      if (discoveredKey !== keys.discovered && !editorBusy) {
        keys.discovered = discoveredKey;
        F.fill($('outputEndpoint'), [['manual', 'Handmatig adres']].concat(discovered.map(function (session, index) {
          return ['session:' + index, T.sessionName(session.service) + ' · ' + session.port];
        })));
        var list = $('outputDiscovered');
        list.replaceChildren.apply(list, discovered.map(function (session) {
          return el('li', {}, [el('span', { textContent: T.sessionName(session.service) + ' · ' + session.port })]);
        }));
        endpointChanged();
      }
      var routes = s.routes || [];
      var routesKey = JSON.stringify([routes, isBusy()]);
      if (routesKey === keys.routes) return;
      keys.routes = routesKey;
      var host = $('outputRoutes');
      host.replaceChildren.apply(host, routes.map(function (route) {
        return el('li', {}, [
          el('span', { textContent: routeLine(route) }),
          F.button('', 'BEWERKEN', { disabled: isBusy(), onclick: function () {
            loadRoute(route);
          } }),
          F.button('', 'WISSEN', { className: 'small-button danger', disabled: isBusy(), onclick: function () {
            saveRoutes(routes.filter(function (entry) {
              return entry.key !== route.key;
            }), texts.routeSaved);
          } }),
        ]);
      }));
    }

    function renderHistory(s) {
      var jobs = s.jobs || [];
      var key = JSON.stringify(jobs);
      if (key === keys.history) return;
      keys.history = key;
      var host = $('outputHistory');
      host.replaceChildren.apply(host, jobs.map(function (job) {
        return el('li', {}, [el('span', { textContent: T.jobLine(job) })]);
      }));
    }

    function renderRole(s) {
      $('outputRole').textContent = T.roleLine(s);
      var peers = (s.cue_peers || []).filter(function (peer) {
        return peer.online && peer.cue_capable;
      });
      show($('outputTransfer'), Boolean(s.owns_cue_token) && Boolean(s.band_configured) && peers.length > 0);
      F.fill($('outputTransferPeer'), peers.map(function (peer) {
        return [peer.id, peer.name];
      }));
    }

    function renderPinned() {
      var song = currentSong();
      var pinned = (song ? song.presets || [] : []).map(function (id) {
        return (view().presets || []).filter(function (preset) {
          return preset.id === id;
        })[0];
      }).filter(function (preset) {
        var t = (preset && preset.trigger) || {};
        return t.pinned || t.pinned_breaks || t.pinned_pauses;
      });
      var key = JSON.stringify(pinned.map(function (preset) {
        return [preset.id, preset.name];
      }));
      if (key === keys.pinned) return;
      keys.pinned = key;
      F.fill($('outputPinnedChoice'), pinned.map(function (preset) {
        return [preset.id, preset.name];
      }));
    }

    function renderCueBar(s) {
      var bar = $('cueBar');
      var blockedNow = blocked();
      show(bar, !blockedNow);
      var busy = isBusy();
      var canSend = !busy && !blockedNow && !s.active && Boolean(currentSong());
      var label = s.armed && settings().selection_action ? 'MIDI OPNIEUW' : s.armed ? 'MIDI VERSTUREN' : 'MIDI INSTELLEN';
      ['sendCues', 'lyricsSendCues', 'fullscreenSendCues'].forEach(function (id) {
        var button = $(id);
        if (!button) return;
        button.disabled = !canSend && !(!s.armed && !busy && !blockedNow);
        button.title = texts.longPress;
        show(button, !blockedNow);
      });
      $('sendCues').textContent = label;
      $('songMidiMode').textContent = settings().selection_action ? 'AUTOMATISCH' : 'HANDMATIG';
      $('songMidiMode').disabled = busy;
      var stoppable = Boolean(s.armed || s.active || s.discovering);
      $('stopCues').disabled = !stoppable;
      $('outputStop').disabled = !stoppable;
      $('outputArm').disabled = busy || Boolean(s.armed) || !(s.routes || []).length || Boolean(s.error) || blockedNow;
      $('outputPrepare').disabled = !canSend || !s.armed;
      $('outputPinned').disabled = !canSend || !s.armed || !$('outputPinnedChoice').value;
      $('outputDiscover').disabled = busy;
    }

    function renderOutput() {
      if (!read()) return;
      var s = current();
      if (ticket && (!s.armed || view().current !== ticket.song)) dropTicket();
      var set = settings();
      $('outputState').textContent = [T.stateLine(s, set, deviceNames()), followingText()].filter(Boolean).join(' ');
      footerLine.textContent = T.footer(s, set);
      $('localSongStatus').textContent = T.titleLine(s.local_song);
      if (!$('outputAutomaticAsk').classList.contains('hidden')) $('outputAutomatic').checked = true;
      else $('outputAutomatic').checked = Boolean(set.selection_action);
      $('outputAutomatic').disabled = isBusy() || blocked();
      $('outputAutomaticState').textContent = T.automaticLine(s, set);
      renderPinned();
      renderRoutes(s);
      renderHistory(s);
      renderRole(s);
      renderCueBar(s);
      if (screens.presets) screens.presets.render();
      if (android()) android().render();
      var host = window.DivadiSetlistAndroid || window.MixlaneAndroid;
      if (host && typeof host.setMidiDiscovery === 'function') host.setMidiDiscovery(Boolean(s.discovering));
      if (host && typeof host.setConnectionMode === 'function') {
        var v = view();
        var sync = s.armed || (s.native_connection || {}).enabled || (v.network || {}).enabled || (v.cloud || {}).enabled;
        host.setConnectionMode(sync ? 'sync' : 'off');
      }
    }

    // ---- status poll -------------------------------------------------------------

    function sleeping() {
      var watch = window.DivadiActivity;
      return Boolean(watch && watch.sleeping);
    }

    async function poll() {
      if (polling || sleeping() || document.hidden || isBusy() || !read()) return;
      polling = true;
      var epoch = statusEpoch;
      try {
        var answer = await api('output/status');
        if (isBusy() || epoch !== statusEpoch) return;
        status = answer;
        statusAnswered = ask();
        renderOutput();
      } catch (error) {
        result(F.messageOf(error));
      } finally {
        polling = false;
      }
    }

    // ---- long press on the cue buttons -------------------------------------------

    var longPressMs = 550;
    var swallowMs = 1000;

    function longPress(button) {
      var timer = null;
      var origin = null;
      var swallowUntil = 0;
      var clear = function () {
        if (timer) clearTimeout(timer);
        timer = null;
      };
      var openMenu = function () {
        clear();
        swallowUntil = Date.now() + swallowMs;
        if (screens.presets) screens.presets.open();
      };
      button.addEventListener('pointerdown', function (event) {
        origin = { x: event.clientX, y: event.clientY };
        clear();
        timer = setTimeout(openMenu, longPressMs);
      });
      button.addEventListener('pointermove', function (event) {
        if (timer && origin && Math.hypot(event.clientX - origin.x, event.clientY - origin.y) > 12) clear();
      });
      ['pointerup', 'pointercancel', 'pointerleave'].forEach(function (type) {
        button.addEventListener(type, clear);
      });
      button.addEventListener('contextmenu', function (event) {
        event.preventDefault();
        openMenu();
      });
      return function swallowed() {
        var late = Date.now() <= swallowUntil;
        swallowUntil = 0;
        return late;
      };
    }

    function cueButton(id, run) {
      var button = $(id);
      if (!button) return;
      var swallowed = longPress(button);
      button.addEventListener('click', function (event) {
        if (swallowed()) {
          event.preventDefault();
          return;
        }
        run();
      });
    }

    // ---- wiring --------------------------------------------------------------------

    var screens = {};
    if (typeof window.initPresetControls === 'function') {
      screens.presets = window.initPresetControls({ read: read, status: current, isBusy: isBusy, blocked: blocked, prepare: prepare, openSettings: openSettings });
    }
    if (typeof window.initAndroidMidiRoutes === 'function') {
      screens.android = window.initAndroidMidiRoutes({ read: read, api: api, action: action, isBusy: isBusy, container: $('outputAndroidFields'), result: result });
    }

    cueButton('sendCues', function () {
      prepare();
    });
    cueButton('lyricsSendCues', function () {
      prepare();
    });
    cueButton('fullscreenSendCues', playDirect);
    $('outputPrepare').addEventListener('click', function () {
      prepare();
    });
    $('outputPinned').addEventListener('click', function () {
      prepare($('outputPinnedChoice').value);
    });
    $('outputConfirm').addEventListener('click', confirm);
    $('outputCancel').addEventListener('click', cancel);
    $('outputStop').addEventListener('click', stop);
    $('stopCues').addEventListener('click', stop);
    $('songMidiMode').addEventListener('click', openSettings);
    $('outputArm').addEventListener('click', async function () {
      if (await action('output/arm', {})) {
        status = null;
        statusEpoch += 1;
        poll();
      }
    });
    $('outputDiscover').addEventListener('click', async function () {
      result(texts.discovering);
      if (await action('output/discover', {})) result(texts.discovering);
      poll();
    });
    $('outputSource').addEventListener('change', sourceChanged);
    $('outputEndpoint').addEventListener('change', endpointChanged);
    $('outputSaveRoute').addEventListener('click', saveRoute);
    $('outputNewRoute').addEventListener('click', newRoute);
    $('outputAutomatic').addEventListener('change', function (event) {
      if (event.target.checked) show($('outputAutomaticAsk'), true);
      else setAutomatic(false);
    });
    $('outputAutomaticConfirm').addEventListener('click', function () {
      setAutomatic(true);
    });
    $('outputAutomaticCancel').addEventListener('click', function () {
      show($('outputAutomaticAsk'), false);
      renderOutput();
    });
    $('outputTransferAsk').addEventListener('click', askTransfer);
    $('outputTransferConfirm').addEventListener('click', transferRole);
    $('outputTransferCancel').addEventListener('click', function () {
      transfer = null;
      show($('outputTransferQuestion'), false);
    });
    setInterval(poll, pollMs);
    document.addEventListener('visibilitychange', function () {
      if (!document.hidden) poll();
    });

    return {
      render: function () {
        // A new state view carries the output too. It replaces the polled
        // status only when it was asked after that status arrived; an older
        // one is settled by asking again.
        if (read() !== seenView) {
          seenView = read();
          if (!status || viewAsked() > statusAnswered) {
            status = null;
            statusEpoch += 1;
          } else {
            poll();
          }
        }
        renderOutput();
      },
      prepare: prepare,
      openSettings: openSettings,
    };
  };
})();
