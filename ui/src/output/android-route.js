// The rules of routes that the Android app carries out: which sources are
// Android ones, the choices of Bluetooth and USB gear, how a route is made
// from the fields, and the line that tells what the app found.

export const texts = {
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

const destinationPrefix = 'midi:destination:';
const byNamePrefix = 'name:';

function destinationDevice(key, devices) {
  const id = String(key || '').startsWith(destinationPrefix) ? key.slice(destinationPrefix.length) : null;
  return devices.find((device) => id && device.destination && device.destination.id === id);
}

// The device destination behind the source decides; without one, the
// stored route does.
export function isAndroidSource(key, devices, route) {
  const device = destinationDevice(key, devices);
  return device ? device.destination.transport === 'android_midi' : Boolean(route && route.transport === 'android_midi');
}

// A GP-50 is found by its own names until the route says otherwise.
export function androidDefaults(route, devices, key) {
  if (route && route.android) return route.android;
  const gp50 = devices.some((device) => device.name === 'GP-50' && device.destination && key === destinationPrefix + device.destination.id);
  return gp50 ? { ble_name: 'GP-50 BLE', usb_name: 'GP-50', port: 0 } : { port: 0 };
}

export function foundOfKind(nativeStatus, kind) {
  return (nativeStatus.devices || []).filter((device) => device.kind === kind);
}

// [value, text] pairs for both choices; gear the stored route names but the
// app does not list stays choosable.
export function gearChoices(nativeStatus, stored) {
  const a = stored || {};
  const pairs = (kind) => foundOfKind(nativeStatus, kind).map((device) => [device.id, device.name]);
  const ble = [['', texts.byName], ...pairs('ble')];
  const usb = [['', texts.noUsb], [byNamePrefix + 'GP-50', texts.gp50Usb], ...pairs('usb')];
  const known = (list, value) => list.some(([choice]) => choice === value);
  if (a.ble_address && !known(ble, a.ble_address)) ble.push([a.ble_address, texts.storedBle]);
  if (a.usb_id && !known(usb, a.usb_id)) usb.push([a.usb_id, nativeStatus.available ? texts.storedMissing : texts.storedUsb]);
  if (a.usb_name && !known(usb, byNamePrefix + a.usb_name)) usb.push([byNamePrefix + a.usb_name, texts.storedUsb]);
  return { ble, usb };
}

// The USB choice's value for stored settings: a device id, or a name.
export function usbChoice(a) {
  if (a.usb_id) return a.usb_id;
  return a.usb_name ? byNamePrefix + a.usb_name : '';
}

// `input`: the fields as typed: `port`, `bleName`, `bleAddress`, `usb`.
// Throws the editor's refusal.
export function androidRoute(key, name, input) {
  if (!name) throw new Error(texts.needName);
  const portText = input.port.trim();
  const port = Number(portText);
  if (!/^\d+$/.test(portText) || port > 31) throw new Error(texts.badPort);
  const bleName = input.bleName.trim() || null;
  const bleAddress = input.bleAddress || null;
  const usb = input.usb;
  if (!bleName && !bleAddress && !usb) throw new Error(texts.needTarget);
  const byName = usb.startsWith(byNamePrefix);
  return {
    key,
    name,
    transport: 'android_midi',
    host: null,
    port: 0,
    service: null,
    broadcast: false,
    android: {
      ble_name: bleName,
      ble_address: bleAddress,
      usb_name: byName ? usb.slice(byNamePrefix.length) : null,
      usb_id: usb && !byName ? usb : null,
      port,
    },
  };
}

export function nativeStatusLine(nativeStatus) {
  if (!nativeStatus.available) return texts.unavailable;
  const parts = [nativeStatus.scanning ? texts.searching : (nativeStatus.devices || []).length + texts.found];
  for (const connection of nativeStatus.connections || []) {
    const via = connection.via === 'usb' ? 'USB' : connection.gp50_ble ? 'Bluetooth · GP-50 SysEx' : 'Bluetooth';
    parts.push(connection.name + ' via ' + via);
  }
  if (nativeStatus.error) parts.push(nativeStatus.error);
  return parts.join(' ');
}

// The one found Bluetooth device with the typed name; none when the name
// is shared.
export function deviceNamed(nativeStatus, name) {
  const named = foundOfKind(nativeStatus, 'ble').filter((device) => device.name === name);
  return named.length === 1 ? named[0] : null;
}

// The accompanying devices after one box changed.
export function accompanyAfter(devices, chosen, changedId, checked) {
  return devices.filter((entry) => (entry.id === changedId ? checked : chosen.includes(entry.id))).map((entry) => entry.id);
}
