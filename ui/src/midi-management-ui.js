// MIDI devices with their channel, numbering and destination; the options
// of the preset draft (behaviour, off-preset, attached presets, OSC
// messages); and the deletes of devices and presets, each asked first.
// The preset editor owns the draft and hands it over through `draft`.
(function () {
  'use strict';

  var F = window.DivadiForm;
  var el = F.el;
  var texts = {
    noDestination: 'Oorspronkelijke bronpoort / alle poorten',
    newRtp: 'Nieuwe RTP-MIDI-bestemming',
    android: 'Bluetooth/USB op dit toestel',
    viaAndroid: ' via Android',
    badChannel: 'Kies een kanaal van 1 tot en met 16',
    needName: 'Geef de nieuwe bestemming een naam',
    changed: 'Bestemming is veranderd. Open het apparaat opnieuw.',
    saved: 'Apparaat opgeslagen. Er is niets verstuurd.',
    storedPort: 'Bewaarde bronpoort: ',
    noOwn: 'Zonder eigen bestemming gebruikt dit apparaat alle daarvoor ingestelde MIDI-routes.',
    deviceGone: 'Apparaat verwijderd.',
    presetGone: 'Preset verwijderd.',
    noPair: 'Geen aan/uit-paar',
    missing: 'Ontbrekende preset: ',
    oscWrong: 'Vul een bestemming en een OSC-adres beginnend met / in',
    oscValue: 'Ongeldige OSC-waarde',
    oscFloat: 'Decimale waarde is te groot',
    oscAdded: 'Bericht toegevoegd aan het concept; sla de preset op.',
    oscMany: 'Gebruik maximaal 128 OSC-berichten',
    off: ' · uit',
  };
  var numberings = [['0..127', '0–127'], ['1..128', '1–128'], ['legacy:1', 'Bron: 0–127'], ['legacy:2', 'Bron: 1–128']];

  function $(id) {
    return document.getElementById(id);
  }

  function isOff(device) {
    if (typeof device.enabled === 'boolean') return !device.enabled;
    return Boolean(device.source_fields) && device.source_fields.active === '0';
  }

  function quoted(name) {
    return '“' + name + '”';
  }

  // OSC values: integers as 32-bit signed numbers, floats finite as 32-bit.
  function oscValue(type, text) {
    if (type === '') return null;
    if (type === 'string') {
      if (Array.from(text).length > 1024) throw new Error(texts.oscValue);
      return { type: 'string', value: text };
    }
    var trimmed = text.trim();
    if (type === 'integer') {
      var whole = Number(trimmed);
      if (!/^-?\d+$/.test(trimmed) || whole < -2147483648 || whole > 2147483647) throw new Error(texts.oscValue);
      return { type: 'integer', value: whole };
    }
    var float = Number(trimmed);
    if (trimmed === '' || !Number.isFinite(float)) throw new Error(texts.oscValue);
    if (!Number.isFinite(Math.fround(float))) throw new Error(texts.oscFloat);
    return { type: 'float', value: float };
  }

  function oscText(message) {
    var value = message.value;
    return [message.device, message.address].concat(value ? [String(value.value)] : []).join(' · ');
  }

  function buildDevices(host) {
    var numbering = el('select', { id: 'deviceNumbering' });
    F.fill(numbering, numberings);
    host.append(
      el('h3', { textContent: 'MIDI-apparaten' }),
      F.field('Apparaat', el('select', { id: 'deviceChoice' })),
      el('div', { className: 'button-row' }, [F.button('newDevice', 'NIEUW APPARAAT')]),
      F.field('Naam', el('input', { type: 'text', id: 'deviceName', maxLength: 80, autocomplete: 'off' })),
      F.field('Standaardkanaal', el('input', { type: 'text', id: 'deviceChannel', inputMode: 'numeric', autocomplete: 'off' })),
      F.field('Nummering', numbering),
      F.check('deviceEnabled', 'Apparaat actief'),
      F.field('Bestemming', el('select', { id: 'deviceDestination' })),
      el('div', { id: 'deviceDestinationNameRow', className: 'hidden' }, [F.field('Naam nieuwe bestemming', el('input', { type: 'text', id: 'deviceDestinationName', maxLength: 80, autocomplete: 'off' }))]),
      el('p', { id: 'devicePort', className: 'section-status' }),
      el('div', { className: 'button-row' }, [F.button('saveDevice', 'APPARAAT OPSLAAN', { className: 'wide-button' }), F.button('deleteDevice', 'APPARAAT VERWIJDEREN', { className: 'small-button danger' })]),
      el('p', { id: 'deviceResult', className: 'section-status', role: 'status' }),
    );
  }

  function buildOptions(host) {
    var type = el('select', { id: 'oscType' });
    F.fill(type, [['', 'Geen waarde'], ['integer', 'Geheel getal'], ['float', 'Decimaal getal'], ['string', 'Tekst']]);
    host.append(
      el('details', { id: 'presetBehaviour', className: 'settings-subsection' }, [
        el('summary', { textContent: 'Gedrag, koppelingen en OSC' }),
        F.check('presetActive', 'Preset actief'),
        F.check('presetPinned', 'Apart vastgepind bij nummers'),
        F.check('presetPinnedBreaks', 'Vastgepind bij setmarkeringen'),
        F.check('presetPinnedPauses', 'Vastgepind bij pauzes'),
        F.field('Aan/uit-paar', el('select', { id: 'presetPaired' })),
        el('h4', { textContent: 'Gekoppelde presets' }),
        el('ol', { id: 'presetAttached', className: 'ordered-list' }),
        F.field('Preset toevoegen', el('select', { id: 'presetAttachChoice' })),
        el('div', { className: 'button-row' }, [F.button('presetAttach', 'TOEVOEGEN')]),
        el('h4', { textContent: 'OSC-berichten' }),
        el('ol', { id: 'presetOsc', className: 'ordered-list' }),
        F.field('OSC-bestemming', el('input', { type: 'text', id: 'oscDevice', maxLength: 160, autocomplete: 'off' })),
        F.field('OSC-adres', el('input', { type: 'text', id: 'oscAddress', maxLength: 256, autocomplete: 'off' })),
        F.field('Waarde', type),
        F.field('Waarde', el('input', { type: 'text', id: 'oscValue', autocomplete: 'off' })),
        el('div', { className: 'button-row' }, [F.button('addOsc', 'BERICHT TOEVOEGEN')]),
        el('p', { id: 'oscResult', className: 'section-status', role: 'status' }),
      ]),
    );
  }

  window.initMidiManagement = function initMidiManagement(options) {
    var action = options.action;
    var isBusy = options.isBusy;
    var draft = options.draft;
    buildDevices(options.container);
    buildOptions(options.optionsContainer);
    var loaded = null;
    var keys = { devices: '', options: '' };
    var view = options.library.view;
    var devices = options.library.devices;
    var presets = options.library.presets;

    function deviceResult(text) {
      $('deviceResult').textContent = text;
    }

    function midiResult(text) {
      $('midiResult').textContent = text;
    }

    // Every destination a device already uses, once by id.
    function destinations() {
      var seen = {};
      return devices().map(function (device) {
        return device.destination;
      }).filter(function (destination) {
        if (!destination || seen[destination.id]) return false;
        seen[destination.id] = true;
        return true;
      });
    }

    // ---- devices -----------------------------------------------------------

    function loadDevice(id) {
      var device = devices().filter(function (entry) {
        return entry.id === id;
      })[0] || null;
      loaded = device ? { device: device, heads: (view().item_heads || {})['device:' + id] || [] } : null;
      $('deviceName').value = device ? device.name : '';
      $('deviceChannel').value = device ? String(device.channel) : '1';
      $('deviceNumbering').value = device ? device.numbering || '0..127' : '0..127';
      $('deviceEnabled').checked = device ? !isOff(device) : true;
      keys.devices = '';
      renderDevices();
      $('deviceDestination').value = device && device.destination ? 'id:' + device.destination.id : '';
      destinationChanged();
      $('devicePort').textContent = device && device.port ? texts.storedPort + device.port : texts.noOwn;
    }

    function destinationChanged() {
      var value = $('deviceDestination').value;
      var fresh = value === 'new:rtp_midi' || value === 'new:android_midi';
      $('deviceDestinationNameRow').classList.toggle('hidden', !fresh);
      if (value === 'new:android_midi') $('deviceDestinationName').value = ($('deviceName').value.trim() || 'MIDI') + texts.viaAndroid;
    }

    function destinationOf(value) {
      if (value === '') return null;
      if (value.indexOf('new:') === 0) {
        var name = $('deviceDestinationName').value.trim();
        if (!name) throw new Error(texts.needName);
        return { id: crypto.randomUUID(), name: name, transport: value.slice(4) };
      }
      var id = value.slice(3);
      var found = destinations().filter(function (destination) {
        return destination.id === id;
      })[0];
      if (!found) throw new Error(texts.changed);
      return found;
    }

    async function saveDevice() {
      var body;
      try {
        var text = $('deviceChannel').value.trim();
        var channel = Number(text);
        if (!/^\d+$/.test(text) || channel < 1 || channel > 16) throw new Error(texts.badChannel);
        body = {
          id: loaded ? loaded.device.id : crypto.randomUUID(),
          name: $('deviceName').value.trim(),
          channel: channel,
          numbering: $('deviceNumbering').value,
          enabled: $('deviceEnabled').checked,
          destination: destinationOf($('deviceDestination').value),
          heads: loaded ? loaded.heads : [],
        };
      } catch (error) {
        deviceResult(F.messageOf(error));
        return;
      }
      var reply = await action('midi/device/save', body);
      if (!reply) {
        deviceResult($('notice').textContent);
        return;
      }
      keys.devices = '';
      renderDevices();
      $('deviceChoice').value = body.id;
      loadDevice(body.id);
      deviceResult(texts.saved);
    }

    async function deleteDevice() {
      if (!loaded) return;
      var device = loaded.device;
      var question = 'Apparaat ' + quoted(device.name) + ' verwijderen? Presets blijven behouden. Verwijderen kan alleen als het apparaat nergens meer gebruikt wordt.';
      if (!window.confirm(question)) return;
      var reply = await action('midi/device/delete', { id: device.id, heads: loaded.heads });
      if (!reply) {
        deviceResult($('notice').textContent);
        return;
      }
      loadDevice('');
      deviceResult(texts.deviceGone);
    }

    async function deletePreset(preset, heads) {
      var question = 'Preset ' + quoted(preset.name) + ' verwijderen? Verwijderen kan alleen als nummers en andere presets deze niet meer gebruiken.';
      if (!window.confirm(question)) return;
      var reply = await action('midi/preset/delete', { id: preset.id, heads: heads });
      if (!reply) {
        midiResult($('notice').textContent);
        return;
      }
      options.presetDeleted();
      $('presetChoice').value = '';
      midiResult(texts.presetGone);
    }

    function renderDevices() {
      var list = devices();
      var key = JSON.stringify(list);
      if (key === keys.devices) return;
      keys.devices = key;
      F.fill($('deviceChoice'), [['', 'Nieuw apparaat']].concat(list.map(function (device) {
        return [device.id, device.name + (isOff(device) ? texts.off : '')];
      })));
      F.fill($('deviceDestination'), [['', texts.noDestination]].concat(destinations().map(function (destination) {
        return ['id:' + destination.id, destination.name];
      })).concat([['new:rtp_midi', texts.newRtp], ['new:android_midi', texts.android]]));
    }

    // ---- preset options ------------------------------------------------------

    function presetName(id) {
      var preset = presets().filter(function (entry) {
        return entry.id === id;
      })[0];
      return preset ? preset.name + (preset.trigger && preset.trigger.active === false ? texts.off : '') : texts.missing + id;
    }

    function ownId() {
      var d = draft();
      return d.base ? d.base.id : '';
    }

    function renderOptions() {
      var d = draft();
      var t = d.trigger;
      $('presetActive').checked = t.active;
      $('presetPinned').checked = t.pinned;
      $('presetPinnedBreaks').checked = t.pinned_breaks;
      $('presetPinnedPauses').checked = t.pinned_pauses;
      var others = presets().filter(function (preset) {
        return preset.id !== ownId();
      }).map(function (preset) {
        return [preset.id, presetName(preset.id)];
      });
      F.fill($('presetPaired'), [['', texts.noPair]].concat(others));
      $('presetPaired').value = d.paired;
      F.fill($('presetAttachChoice'), others.filter(function (choice) {
        return t.attached.indexOf(choice[0]) < 0;
      }));
      F.orderedList($('presetAttached'), t.attached, presetName, function (list) {
        t.attached = list;
        renderOptions();
      }, isBusy());
      F.orderedList($('presetOsc'), t.osc, oscText, function (list) {
        t.osc = list;
        renderOptions();
      }, isBusy());
    }

    function addOsc() {
      var t = draft().trigger;
      var device = $('oscDevice').value.trim();
      var address = $('oscAddress').value.trim();
      var line = $('oscResult');
      try {
        if (t.osc.length >= 128) throw new Error(texts.oscMany);
        if (!device || Array.from(device).length > 160 || !/^\/\S*$/.test(address) || address.length > 256) throw new Error(texts.oscWrong);
        var value = oscValue($('oscType').value, $('oscValue').value);
        t.osc = t.osc.concat([{ device: device, address: address, value: value }]);
        line.textContent = texts.oscAdded;
        renderOptions();
      } catch (error) {
        line.textContent = F.messageOf(error);
      }
    }

    function flag(id, key) {
      $(id).addEventListener('change', function (event) {
        draft().trigger[key] = event.target.checked;
        options.changed();
      });
    }

    flag('presetActive', 'active');
    flag('presetPinned', 'pinned');
    flag('presetPinnedBreaks', 'pinned_breaks');
    flag('presetPinnedPauses', 'pinned_pauses');
    $('presetPaired').addEventListener('change', function (event) {
      draft().paired = event.target.value;
    });
    $('presetAttach').addEventListener('click', function () {
      var id = $('presetAttachChoice').value;
      var t = draft().trigger;
      if (!id || id === ownId() || t.attached.indexOf(id) >= 0 || t.attached.length >= 128) return;
      t.attached = t.attached.concat([id]);
      renderOptions();
    });
    $('addOsc').addEventListener('click', addOsc);
    $('deviceChoice').addEventListener('change', function (event) {
      deviceResult('');
      loadDevice(event.target.value);
    });
    $('newDevice').addEventListener('click', function () {
      $('deviceChoice').value = '';
      deviceResult('');
      loadDevice('');
    });
    $('deviceDestination').addEventListener('change', destinationChanged);
    $('saveDevice').addEventListener('click', saveDevice);
    $('deleteDevice').addEventListener('click', deleteDevice);
    loadDevice('');

    return {
      render: function () {
        renderDevices();
        $('deleteDevice').disabled = isBusy() || !loaded;
      },
      renderOptions: renderOptions,
      deletePreset: deletePreset,
    };
  };
})();
