// Routes to Bluetooth MIDI gear with a USB fall-back, carried out by the
// Android app on the device that runs the route. On a computer these routes
// are shown and kept unchanged; only the Android host can scan, ask for its
// MIDI permission and connect. The accompanying devices choice is the
// host's too.

import { $, fill, messageOf } from './lib/dom.js';
import { createAndroidDevices } from './output/android-devices.js';
import { buildAndroidFields } from './output/android-fields.js';
import { androidHost } from './lib/android-host.js';
import { androidDefaults, androidRoute, deviceNamed, foundOfKind, gearChoices, isAndroidSource, nativeStatusLine, usbChoice } from './output/android-route.js';
import { scan } from './output/android-scan.js';

const statusMs = 1500;

function hasChoice(select, value) {
  return [...select.options].some((option) => option.value === value);
}

// The fields of a route's Android side; a device no longer found is not
// chosen.
function fillFields(a) {
  $('androidBleName').value = a.ble_name || '';
  $('androidBleChoice').value = a.ble_address && hasChoice($('androidBleChoice'), a.ble_address) ? a.ble_address : '';
  const usb = usbChoice(a);
  $('androidUsbChoice').value = hasChoice($('androidUsbChoice'), usb) ? usb : '';
  $('androidPort').value = String(a.port || 0);
}

function typedInput() {
  return { port: $('androidPort').value, bleName: $('androidBleName').value, bleAddress: $('androidBleChoice').value, usb: $('androidUsbChoice').value };
}

// One reading at a time. A refresh wanted meanwhile runs after it, as the
// answer in flight was asked for before the caller's reason to ask.
function oneReading(read) {
  let reading = false;
  let wanted = false;
  function refresh() {
    if (reading) {
      wanted = true;
      return;
    }
    reading = true;
    read().finally(() => {
      reading = false;
      if (!wanted) return;
      wanted = false;
      refresh();
    });
  }
  return { refresh, running: () => reading };
}

function outputShown() {
  const panel = $('outputPanel');
  return !document.hidden && Boolean(panel && panel.open);
}

// The parts only the Android host has: the accompanying devices, and its
// MIDI permission, asked once when native output is on.
function hostParts(devices, view) {
  const host = androidHost();
  let askedAccess = false;
  return () => {
    const inHost = Boolean(androidHost());
    $('androidAccompany').classList.toggle('hidden', !inHost);
    if (inHost) devices.render();
    const native = (view().output || {}).native_connection || {};
    if (host && native.enabled && !askedAccess && typeof host.requestMidiAccess === 'function') {
      askedAccess = true;
      host.requestMidiAccess();
    }
  };
}

window.initAndroidMidiRoutes = function initAndroidMidiRoutes(options) {
  const { read, api, isBusy, container } = options;
  if (!container) return null;
  buildAndroidFields(container);
  let nativeStatus = { available: false, devices: [], connections: [] };
  let stored = null;
  let sourceKey = '';
  let isAndroid = false;
  const view = () => read() || {};
  const devices = createAndroidDevices(options);

  function fillChoices() {
    const { ble, usb } = gearChoices(nativeStatus, stored && stored.android);
    fill($('androidBleChoice'), ble);
    fill($('androidUsbChoice'), usb);
  }

  function load(route) {
    stored = route || stored;
    const a = androidDefaults(stored, view().devices || [], sourceKey);
    fillChoices();
    fillFields(a);
  }

  function sourceChanged(key, route) {
    stored = route;
    sourceKey = key;
    isAndroid = isAndroidSource(key, view().devices || [], route);
    if (isAndroid) load(route);
    return isAndroid;
  }

  const buildRoute = (key, name) => (isAndroid ? androidRoute(key, name, typedInput()) : null);

  // Every message counts, so that an answer asked for before a newer
  // message leaves that message standing.
  let said = 0;
  function say(text) {
    said += 1;
    $('androidStatus').textContent = text;
  }

  // A typed name that matches one found device chooses it.
  async function readStatus() {
    const asked = said;
    let line;
    try {
      nativeStatus = (await api('output/native_status')) || {};
      const named = deviceNamed(nativeStatus, $('androidBleName').value.trim());
      fillChoices();
      if (named && !$('androidBleChoice').value) $('androidBleChoice').value = named.id;
      line = nativeStatusLine(nativeStatus);
    } catch (error) {
      line = messageOf(error);
    }
    if (said === asked) say(line);
  }

  const reading = oneReading(readStatus);
  const refreshStatus = reading.refresh;

  $('androidRefresh').addEventListener('click', refreshStatus);
  $('androidScan').addEventListener('click', () => scan(say, refreshStatus));
  $('androidBleChoice').addEventListener('change', (event) => {
    const device = foundOfKind(nativeStatus, 'ble').find((entry) => entry.id === event.target.value);
    if (device) $('androidBleName').value = device.name;
  });
  setInterval(() => {
    if (isAndroid && outputShown() && !isBusy() && !reading.running()) refreshStatus();
  }, statusMs);
  return {
    build: buildRoute,
    fields: () => container,
    load,
    sourceChanged,
    render: hostParts(devices, view),
  };
};
