// Samples: how a song's recorded intro is played (an external MIDI sampler,
// the mixer's USB stick through the recorder app, or an Android device's
// audio output), the SAMPLE button of the reader for the current song, and
// the sample choice of the song editor. Answers of a request that an older
// show context asked for are dropped.
(function () {
  'use strict';

  var F = window.DivadiForm;
  var el = F.el;
  var field = 'divadi.sample.v1';
  var defaultFolder = 'DIVADI-Samples';
  var pollMs = 1800;
  var freshMs = 5000;
  var texts = {
    routeMidi: 'De bestaande MIDI-samplepresets sturen jullie externe sampler.',
    routeUsb: 'Recorder op hetzelfde toestel bedient de X32-USB-stick. DIVADI-Samples wordt automatisch geopend. Je regelt het volume met USB samples onder FX in Mixlane.',
    routeDevice: 'Download de samples eenmaal op dit Android-toestel. Daarna werkt SAMPLE ook offline. Sluit de audio-uitgang of USB-audioadapter aan op de sampler-ingang: X32 Aux 3/4. Regel het volume met het mediavolume van Android en het sampler-kanaal in Mixlane.',
    starting: 'Recorder op de achtergrond starten en de X32 controleren…',
    midi: 'Externe sampler gekozen.',
    deviceOutside: 'Open Zezododa rechtstreeks als Android-app voor toestelaudio.',
    devicePlaying: 'Sample speelt via Android-audio → X32 Aux 3/4.',
    deviceNone: 'Dit nummer heeft geen gekoppeld audiosample.',
    deviceSaved: 'Sample staat op dit toestel. Druk op SAMPLE om te starten.',
    deviceFetch: 'Haal de samples eerst op. Daarna kun je ze offline afspelen.',
    usbStartDesktop: 'Recorder wordt bij SAMPLE automatisch op de achtergrond gestart.',
    usbStartBrowser: 'Recorder wordt bij SAMPLE op het brugtoestel op de achtergrond gestart.',
    usbSearching: 'Recorder zoekt de X32.',
    usbNoStick: 'Geen USB-stick in de X32.',
    usbPlaying: 'USB-sample speelt.',
    usbChecking: 'USB-opdracht wordt gecontroleerd…',
    usbReady: 'USB-samples gereed.',
    usbInUse: 'De USB-speler is in gebruik. Je kunt nu geen sample starten.',
    toDevice: 'Dit Android-toestel → X32 Aux 3/4',
    toUsb: 'X32-USB-stick',
    fetchMissing: 'ONTBREKENDE SAMPLES OPHALEN',
    fetchAll: 'SAMPLES OP DIT TOESTEL BEWAREN',
    checkCache: 'Open dit onderdeel om de lokale samples te controleren.',
    auto: 'Origineel gekoppeld sample',
    none: 'Geen sample',
  };

  function $(id) {
    return document.getElementById(id);
  }

  function host() {
    return window.DivadiSetlistAndroid || window.MixlaneAndroid || null;
  }

  function catalogue() {
    return window.DivadiSampleCatalog || [];
  }

  // The song's own choice first; an unreadable choice means no sample.
  function sampleOf(song) {
    if (!song) return null;
    var fields = song.source_fields || {};
    if (Object.prototype.hasOwnProperty.call(fields, field)) {
      var choice;
      try {
        choice = JSON.parse(fields[field]);
      } catch (ignored) {
        return null;
      }
      if (!choice || typeof choice.file !== 'string' || !choice.file) return null;
      var folder = typeof choice.folder === 'string' && choice.folder ? choice.folder : defaultFolder;
      return catalogue().filter(function (entry) {
        return entry.file === choice.file;
      })[0] || { file: choice.file, folder: folder, label: choice.file, songs: [] };
    }
    return catalogue().filter(function (entry) {
      return song.source_id && entry.songs.some(function (linked) {
        return linked.source_id === song.source_id;
      });
    })[0] || null;
  }

  function buildPanel() {
    var settings = $('settingsWorkspace');
    if (!settings) return;
    var route = el('select', { id: 'sampleRoute' });
    settings.append(el('details', { id: 'samplesPanel', className: 'settings-section' }, [
      el('summary', { textContent: 'Samples' }),
      F.field('Samples afspelen via', route),
      el('p', { id: 'sampleRouteText', className: 'section-status' }),
      el('p', { id: 'sampleStatus', className: 'section-status', role: 'status' }),
      el('div', { id: 'sampleDownloadRow', className: 'hidden' }, [
        el('div', { className: 'button-row' }, [F.button('sampleDownload', texts.fetchAll, { className: 'wide-button' })]),
        el('p', { id: 'sampleCache', className: 'section-status' }),
      ]),
    ]));
  }

  function playButton(id, hostId) {
    if ($(id) || !$(hostId)) return;
    $(hostId).append(F.button(id, 'SAMPLE ▶', { className: 'small-button sample-button hidden' }));
  }

  window.initSamples = function initSamples(options) {
    var api = options.api;
    var read = options.read;
    var isBusy = options.isBusy;
    buildPanel();
    playButton('sampleButton', 'lyricsControls');
    playButton('fullscreenSampleButton', 'fullscreenControls');
    var status = null;
    var readAt = 0;
    var version = 0;
    var contextKey = '';
    var reading = false;
    var rereadQueued = false;
    var acting = false;
    var lastError = '';

    function view() {
      return read() || {};
    }

    function settingsOf() {
      return view().trigger_settings || {};
    }

    function currentSong() {
      return (view().songs || []).filter(function (song) {
        return song.id === view().current;
      })[0] || null;
    }

    function route() {
      if (status && status.settings && status.settings.route) return status.settings.route;
      var s = settingsOf();
      if (s.external_sampler !== false) return 'midi';
      return s.sample_device_audio ? 'device' : 'usb';
    }

    function following() {
      var network = view().network || {};
      return Boolean(network.enabled && (network.follow || network.auto_follow));
    }

    function showContext() {
      var s = settingsOf();
      var n = view().network || {};
      return JSON.stringify([view().current || null, s.external_sampler, s.sample_device_audio, n.id, n.group, n.enabled, n.publish, n.follow, n.auto_follow, n.private_browse, n.leadership]);
    }

    function part(name) {
      return (status && status[name]) || {};
    }

    function playing() {
      return Boolean(part('recorder').playing || (part('device_audio').player || {}).playing);
    }

    function downloading() {
      return Boolean((part('device_audio').download || {}).busy);
    }

    function savedOnDevice(sample) {
      return Boolean(sample) && (part('device_audio').files || []).some(function (file) {
        return file.file === sample.file && file.saved;
      });
    }

    function routeReady(sample) {
      if (route() === 'device') return Boolean(host()) && Boolean(part('device_audio').supported) && savedOnDevice(sample);
      var recorder = part('recorder');
      return !recorder.available || (!recorder.busy && Boolean(recorder.can_play));
    }

    function canStart(sample) {
      var s = part('settings');
      var network = view().network || {};
      return s.can_start !== false && !network.private_browse && !following() && routeReady(sample) && s.song === view().current;
    }

    function usbLine() {
      var recorder = part('recorder');
      if (!recorder.available) return window.DivadiWeb ? texts.usbStartBrowser : texts.usbStartDesktop;
      if (!recorder.connected) return texts.usbSearching;
      if (!recorder.mounted) return texts.usbNoStick;
      if (recorder.playing) return texts.usbPlaying;
      if (recorder.busy) return texts.usbChecking;
      return recorder.can_play ? texts.usbReady : texts.usbInUse;
    }

    function deviceLine(sample) {
      if (!host()) return texts.deviceOutside;
      if ((part('device_audio').player || {}).playing) return texts.devicePlaying;
      if (!sample) return texts.deviceNone;
      return savedOnDevice(sample) ? texts.deviceSaved : texts.deviceFetch;
    }

    function statusLine(sample) {
      var r = route();
      if (lastError) return lastError;
      if (part('settings').permission_error) return part('settings').permission_error;
      if (acting && r === 'usb' && !part('recorder').available) return texts.starting;
      var failure = (part('device_audio').player || {}).error || part('recorder').error;
      if (failure) return failure;
      if (r === 'midi') return texts.midi;
      return r === 'device' ? deviceLine(sample) : usbLine();
    }

    function cacheLine() {
      var audio = part('device_audio');
      var download = audio.download || {};
      var files = audio.files || [];
      var saved = files.filter(function (file) {
        return file.saved;
      }).length;
      if (!status) return texts.checkCache;
      var line = download.error || '';
      if (download.busy) return line + ' · Ophalen: ' + download.done + ' / ' + download.total;
      return line + ' · ' + saved + ' / ' + files.length + ' samples offline bewaard';
    }

    // ---- requests ----------------------------------------------------------

    function panelOpen() {
      var panel = $('samplesPanel');
      return Boolean(panel && panel.open);
    }

    async function readStatus() {
      if (reading) {
        rereadQueued = true;
        return;
      }
      if (acting || document.hidden || !read() || (window.DivadiActivity && window.DivadiActivity.sleeping)) return;
      if (!panelOpen() && route() === 'midi') return;
      reading = true;
      var asked = version;
      try {
        var answer = await api('output/samples_status');
        if (asked === version) {
          status = answer;
          readAt = Date.now();
          lastError = '';
        }
      } catch (error) {
        if (asked === version) lastError = F.messageOf(error);
      } finally {
        reading = false;
        render();
        if (rereadQueued) {
          rereadQueued = false;
          readStatus();
        }
      }
    }

    // One action at a time; its answer replaces the status.
    async function act(path, body) {
      if (acting) return;
      acting = true;
      version += 1;
      render();
      try {
        var reply = await api(path, body);
        status = reply;
        readAt = Date.now();
        lastError = '';
        if (reply && reply.error) $('notice').textContent = String(reply.error);
        return reply;
      } catch (error) {
        lastError = F.messageOf(error);
        $('notice').textContent = lastError;
        return null;
      } finally {
        acting = false;
        render();
      }
    }

    async function changeRoute(value) {
      var reply = await act('output/samples_mode', { route: value });
      var s = reply && reply.settings;
      var triggers = view().trigger_settings;
      if (s && triggers) {
        triggers.external_sampler = Boolean(s.external_sampler);
        triggers.sample_device_audio = s.route === 'device';
      }
      render();
    }

    function press() {
      if (playing()) act('output/samples_stop', {});
      else if (view().current) act('output/samples_play', { song: view().current });
    }

    // ---- render ---------------------------------------------------------------

    function renderButton(id, sample) {
      var button = $(id);
      if (!button) return;
      var now = playing();
      var visible = (route() !== 'midi' && Boolean(sample)) || now;
      button.classList.toggle('hidden', !visible);
      if (button.parentElement) button.parentElement.classList.toggle('has-sample', visible);
      button.textContent = now ? 'STOP SAMPLE' : 'SAMPLE ▶';
      button.title = route() === 'device' ? texts.toDevice : texts.toUsb;
      var fresh = Boolean(status) && Date.now() - readAt < freshMs;
      button.disabled = acting || isBusy() || !fresh || (!now && !canStart(sample));
    }

    function renderPanel(sample) {
      var select = $('sampleRoute');
      if (!select) return;
      var choices = [['midi', 'Externe MIDI-sampler'], ['usb', 'X32-USB-stick via Recorder']];
      if (host()) choices.push(['device', 'Dit toestel (Android-audio)']);
      F.fill(select, choices);
      select.value = route();
      select.disabled = acting || isBusy();
      var r = route();
      $('sampleRouteText').textContent = r === 'midi' ? texts.routeMidi : r === 'usb' ? texts.routeUsb : texts.routeDevice;
      $('sampleStatus').textContent = statusLine(sample);
      $('sampleDownloadRow').classList.toggle('hidden', !host());
      var files = part('device_audio').files || [];
      var anySaved = files.some(function (file) {
        return file.saved;
      });
      var allSaved = files.length > 0 && files.every(function (file) {
        return file.saved;
      });
      $('sampleDownload').textContent = anySaved ? texts.fetchMissing : texts.fetchAll;
      $('sampleDownload').disabled = allSaved || downloading() || !part('device_audio').supported || acting || isBusy();
      $('sampleCache').textContent = cacheLine();
    }

    function render() {
      if (!read()) return;
      var key = showContext();
      if (key !== contextKey) {
        contextKey = key;
        version += 1;
        readStatus();
      }
      var sample = sampleOf(currentSong());
      renderButton('sampleButton', sample);
      renderButton('fullscreenSampleButton', sample);
      renderPanel(sample);
    }

    // ---- the song editor's choice --------------------------------------------------

    function editorField() {
      if ($('songSample')) return $('songSample');
      var save = $('songSave');
      var row = save && save.closest('.button-row');
      if (!row) return null;
      var select = el('select', { id: 'songSample' });
      F.fill(select, [['auto', texts.auto], ['', texts.none]].concat(catalogue().map(function (entry) {
        return [entry.file, entry.label];
      })));
      select.addEventListener('change', showFile);
      row.before(F.field('Sample', select), el('p', { id: 'songSampleFile', className: 'section-status' }));
      return select;
    }

    var editing = null;

    function showFile() {
      var select = $('songSample');
      if (!select) return;
      var entry = select.value === 'auto' ? sampleOf(editing && Object.assign({}, editing, { source_fields: {} })) : catalogue().filter(function (item) {
        return item.file === select.value;
      })[0];
      $('songSampleFile').textContent = entry ? 'Samplebestand: ' + (entry.folder || defaultFolder) + '/' + entry.file : '';
    }

    function load(song) {
      var select = editorField();
      if (!select) return;
      editing = song;
      var fields = (song && song.source_fields) || {};
      var value = 'auto';
      if (Object.prototype.hasOwnProperty.call(fields, field)) {
        var entry = sampleOf(song);
        value = entry ? entry.file : '';
      }
      select.value = value;
      showFile();
    }

    // Takes a song (or its source fields) and gives it back with the
    // sample entry set or removed.
    function save(value) {
      var select = $('songSample');
      var isSong = value && typeof value === 'object' && value.source_fields && typeof value.source_fields === 'object';
      var fields = Object.assign({}, isSong ? value.source_fields : value || {});
      if (select) {
        if (select.value === 'auto') delete fields[field];
        else {
          var entry = catalogue().filter(function (item) {
            return item.file === select.value;
          })[0];
          fields[field] = JSON.stringify(entry ? { file: entry.file, folder: entry.folder || defaultFolder } : { file: '' });
        }
      }
      return isSong ? Object.assign({}, value, { source_fields: fields }) : fields;
    }

    // ---- wiring ----------------------------------------------------------------------

    if ($('sampleRoute')) {
      $('sampleRoute').addEventListener('change', function (event) {
        changeRoute(event.target.value);
      });
      $('sampleDownload').addEventListener('click', function () {
        act('output/samples_download', { confirm: true });
      });
      $('samplesPanel').addEventListener('toggle', function () {
        if (panelOpen()) readStatus();
      });
    }
    ['sampleButton', 'fullscreenSampleButton'].forEach(function (id) {
      if ($(id)) $(id).addEventListener('click', press);
    });
    setInterval(readStatus, pollMs);
    document.addEventListener('visibilitychange', function () {
      if (!document.hidden) readStatus();
    });

    return {
      render: render,
      sample: sampleOf,
      busy: function () {
        return acting || playing() || downloading();
      },
      load: load,
      save: save,
    };
  };
})();
