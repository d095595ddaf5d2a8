// Routes to Bluetooth MIDI gear with a USB fall-back, carried out by the
// Android app on the device that runs the route. On a computer these routes
// are shown and kept unchanged; only the Android host can scan, ask for its
// MIDI permission and connect. The accompanying devices choice is the
// host's too.
(function () {
  'use strict';

  var F = window.DivadiForm;
  var el = F.el;
  var texts = {
    byName: 'Op naam zoeken',
    noUsb: 'Geen USB-terugval',
    gp50Usb: 'GP-50 · terugval op naam',
    storedBle: 'Bewaard Bluetooth-apparaat',
    storedUsb: 'Bewaarde USB-terugval',
    storedMissing: 'Bewaard apparaat · niet gevonden',
    badPort: 'Kies een MIDI-ingang van 0 tot en met 31',
    needTarget: 'Kies Bluetooth-MIDI of een USB-terugval',
    needName: 'Geef de route een naam',
    unavailable: 'Bluetooth/USB-MIDI wordt uitgevoerd door de Android-app op dit toestel.',
    searching: 'Zoeken…',
    found: ' MIDI-apparaten gevonden.',
    openApp: 'Open deze instellingen in de Android-app.',
    timeout: 'Android heeft nog geen Bluetooth-toestemming bevestigd. Probeer opnieuw.',
    refused: 'Geef Bluetooth-toestemming om MIDI-apparaten te zoeken.',
    devicesSaved: 'Apparaten opgeslagen. Uitvoer staat uit; zet die bewust weer aan.',
    onlyDevices: 'Alleen de aangevinkte apparaten ontvangen cues. Zet uitvoer bewust weer aan.',
    withBand: 'Eerste bandpreset en aangevinkte apparaten. Zet uitvoer bewust weer aan.',
  };
  var statusMs = 1500;
  var scanMs = 60000;

  function $(id) {
    return document.getElementById(id);
  }

  function host() {
    return window.DivadiSetlistAndroid || window.MixlaneAndroid || null;
  }

  function build(container) {
    container.append(
      F.field('Bluetooth-MIDI', el('select', { id: 'androidBleChoice' })),
      F.field('Bluetooth-naam', el('input', { type: 'text', id: 'androidBleName', maxLength: 120, autocomplete: 'off' })),
      F.field('USB-terugval', el('select', { id: 'androidUsbChoice' })),
      F.field('MIDI-ingang', el('input', { type: 'text', id: 'androidPort', inputMode: 'numeric', autocomplete: 'off', value: '0' })),
      el('p', { id: 'androidStatus', className: 'section-status', role: 'status' }),
      el('div', { className: 'button-row' }, [F.button('androidRefresh', 'USB EN STATUS BIJWERKEN'), F.button('androidScan', 'ZOEK BLUETOOTH-MIDI')]),
      el('div', { id: 'androidAccompany', className: 'hidden' }, [
        el('h4', { textContent: 'Begeleidende MIDI-apparaten' }),
        el('div', { id: 'androidDevices' }),
        F.check('androidDevicesOnly', 'Alleen deze apparaten, zonder bandpreset'),
      ]),
    );
  }

  window.initAndroidMidiRoutes = function initAndroidMidiRoutes(options) {
    var read = options.read;
    var api = options.api;
    var action = options.action;
    var isBusy = options.isBusy;
    var container = options.container;
    if (!container) return null;
    build(container);
    var nativeStatus = { available: false, devices: [], connections: [] };
    var stored = null;
    var sourceKey = '';
    var isAndroid = false;
    var reading = false;
    var devicesKey = '';

    function view() {
      return read() || {};
    }

    function found(kind) {
      return (nativeStatus.devices || []).filter(function (device) {
        return device.kind === kind;
      });
    }

    function hasChoice(select, value) {
      return Array.prototype.some.call(select.options, function (option) {
        return option.value === value;
      });
    }

    function fillChoices() {
      var a = (stored && stored.android) || {};
      var ble = [['', texts.byName]].concat(found('ble').map(function (device) {
        return [device.id, device.name];
      }));
      var usb = [['', texts.noUsb], ['name:GP-50', texts.gp50Usb]].concat(found('usb').map(function (device) {
        return [device.id, device.name];
      }));
      var known = function (list, value) {
        return list.some(function (choice) {
          return choice[0] === value;
        });
      };
      if (a.ble_address && !known(ble, a.ble_address)) ble.push([a.ble_address, texts.storedBle]);
      if (a.usb_id && !known(usb, a.usb_id)) usb.push([a.usb_id, nativeStatus.available ? texts.storedMissing : texts.storedUsb]);
      if (a.usb_name && !known(usb, 'name:' + a.usb_name)) usb.push(['name:' + a.usb_name, texts.storedUsb]);
      F.fill($('androidBleChoice'), ble);
      F.fill($('androidUsbChoice'), usb);
    }

    // The device destination behind the source decides; without one, the
    // stored route does.
    function sourceChanged(key, route) {
      stored = route;
      sourceKey = key;
      var id = String(key || '').indexOf('midi:destination:') === 0 ? key.slice(17) : null;
      var device = (view().devices || []).filter(function (entry) {
        return id && entry.destination && entry.destination.id === id;
      })[0];
      isAndroid = device ? device.destination.transport === 'android_midi' : Boolean(route && route.transport === 'android_midi');
      if (isAndroid) load(route);
      return isAndroid;
    }

    function defaults(route) {
      if (route && route.android) return route.android;
      var gp50 = (view().devices || []).some(function (device) {
        return device.name === 'GP-50' && device.destination && sourceKey === 'midi:destination:' + device.destination.id;
      });
      return gp50 ? { ble_name: 'GP-50 BLE', usb_name: 'GP-50', port: 0 } : { port: 0 };
    }

    function load(route) {
      stored = route || stored;
      var a = defaults(stored);
      fillChoices();
      $('androidBleName').value = a.ble_name || '';
      $('androidBleChoice').value = a.ble_address && hasChoice($('androidBleChoice'), a.ble_address) ? a.ble_address : '';
      var usb = a.usb_id ? a.usb_id : a.usb_name ? 'name:' + a.usb_name : '';
      $('androidUsbChoice').value = hasChoice($('androidUsbChoice'), usb) ? usb : '';
      $('androidPort').value = String(a.port || 0);
    }

    function buildRoute(key, name) {
      if (!isAndroid) return null;
      if (!name) throw new Error(texts.needName);
      var portText = $('androidPort').value.trim();
      var port = Number(portText);
      if (!/^\d+$/.test(portText) || port > 31) throw new Error(texts.badPort);
      var bleName = $('androidBleName').value.trim() || null;
      var bleAddress = $('androidBleChoice').value || null;
      var usb = $('androidUsbChoice').value;
      if (!bleName && !bleAddress && !usb) throw new Error(texts.needTarget);
      var byName = usb.indexOf('name:') === 0;
      return {
        key: key,
        name: name,
        transport: 'android_midi',
        host: null,
        port: 0,
        service: null,
        broadcast: false,
        android: {
          ble_name: bleName,
          ble_address: bleAddress,
          usb_name: byName ? usb.slice(5) : null,
          usb_id: usb && !byName ? usb : null,
          port: port,
        },
      };
    }

    function statusText() {
      if (!nativeStatus.available) return texts.unavailable;
      var parts = [nativeStatus.scanning ? texts.searching : (nativeStatus.devices || []).length + texts.found];
      (nativeStatus.connections || []).forEach(function (connection) {
        var via = connection.via === 'usb' ? 'USB' : connection.gp50_ble ? 'Bluetooth · GP-50 SysEx' : 'Bluetooth';
        parts.push(connection.name + ' via ' + via);
      });
      if (nativeStatus.error) parts.push(nativeStatus.error);
      return parts.join(' ');
    }

    async function refreshStatus() {
      if (reading) return;
      reading = true;
      try {
        nativeStatus = (await api('output/native_status')) || {};
        var typed = $('androidBleName').value.trim();
        var named = found('ble').filter(function (device) {
          return device.name === typed;
        });
        fillChoices();
        if (named.length === 1 && !$('androidBleChoice').value) $('androidBleChoice').value = named[0].id;
        $('androidStatus').textContent = statusText();
      } catch (error) {
        $('androidStatus').textContent = F.messageOf(error);
      } finally {
        reading = false;
      }
    }

    function scan() {
      var h = host();
      if (!h || typeof h.requestMidiScan !== 'function') {
        $('androidStatus').textContent = texts.openApp;
        return;
      }
      var id = crypto.randomUUID();
      var timer = null;
      var answer = function (event) {
        var detail = event.detail || {};
        if (detail.id !== id) return;
        window.removeEventListener('show-midi-access', answer);
        clearTimeout(timer);
        if (detail.error) $('androidStatus').textContent = String(detail.error);
        else if (!detail.granted) $('androidStatus').textContent = texts.refused;
        else refreshStatus();
      };
      window.addEventListener('show-midi-access', answer);
      timer = setTimeout(function () {
        window.removeEventListener('show-midi-access', answer);
        $('androidStatus').textContent = texts.timeout;
      }, scanMs);
      h.requestMidiScan(id);
    }

    async function saveSettings(change, done) {
      var body = Object.assign({}, view().trigger_settings || {}, change);
      var reply = await action('midi/settings', body);
      options.result(reply ? done : $('notice').textContent);
    }

    function renderDevices() {
      var settings = view().trigger_settings || {};
      var chosen = settings.accompany_devices || [];
      var devices = view().devices || [];
      var key = JSON.stringify([devices.map(function (device) {
        return [device.id, device.name];
      }), chosen, Boolean(settings.devices_only), isBusy()]);
      if (key === devicesKey) return;
      devicesKey = key;
      var list = $('androidDevices');
      list.replaceChildren.apply(list, devices.map(function (device) {
        var box = el('input', { type: 'checkbox', checked: chosen.indexOf(device.id) >= 0, disabled: isBusy() });
        box.addEventListener('change', function () {
          var next = devices.filter(function (entry) {
            return entry.id === device.id ? box.checked : chosen.indexOf(entry.id) >= 0;
          }).map(function (entry) {
            return entry.id;
          });
          saveSettings({ accompany_devices: next }, texts.devicesSaved);
        });
        return el('label', { className: 'switch-row' }, [box, document.createTextNode(' ' + device.name)]);
      }));
      $('androidDevicesOnly').checked = Boolean(settings.devices_only);
      $('androidDevicesOnly').disabled = isBusy();
    }

    $('androidRefresh').addEventListener('click', refreshStatus);
    $('androidScan').addEventListener('click', scan);
    $('androidBleChoice').addEventListener('change', function (event) {
      var device = found('ble').filter(function (entry) {
        return entry.id === event.target.value;
      })[0];
      if (device) $('androidBleName').value = device.name;
    });
    $('androidDevicesOnly').addEventListener('change', function (event) {
      var only = event.target.checked;
      saveSettings({ devices_only: only, all_presets: false }, only ? texts.onlyDevices : texts.withBand);
    });
    setInterval(function () {
      var panel = $('outputPanel');
      if (isAndroid && !document.hidden && panel && panel.open && !isBusy()) refreshStatus();
    }, statusMs);
    var h = host();
    var askedAccess = false;

    return {
      build: buildRoute,
      fields: function () {
        return container;
      },
      load: load,
      sourceChanged: sourceChanged,
      render: function () {
        var inHost = Boolean(host());
        $('androidAccompany').classList.toggle('hidden', !inHost);
        if (inHost) renderDevices();
        var native = (view().output || {}).native_connection || {};
        if (h && native.enabled && !askedAccess && typeof h.requestMidiAccess === 'function') {
          askedAccess = true;
          h.requestMidiAccess();
        }
      },
    };
  };
})();
