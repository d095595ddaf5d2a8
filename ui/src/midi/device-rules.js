// The rules of the device editor and the preset's OSC messages: which
// devices count as off, the destination choices and what a chosen one
// saves, the channel, the OSC value types, and the delete questions.
export const texts = {
  noDestination: 'Oorspronkelijke bronpoort / alle poorten',
  newRtp: 'Nieuwe RTP-MIDI-bestemming',
  android: 'Bluetooth/USB op dit toestel',
  viaAndroid: ' via Android',
  badChannel: 'Kies een kanaal van 1 tot en met 16',
  needName: 'Geef de nieuwe bestemming een naam',
  changed: 'Bestemming is veranderd. Open het apparaat opnieuw.',
  storedPort: 'Bewaarde bronpoort: ',
  noOwn: 'Zonder eigen bestemming gebruikt dit apparaat alle daarvoor ingestelde MIDI-routes.',
  oscWrong: 'Vul een bestemming en een OSC-adres beginnend met / in',
  oscValue: 'Ongeldige OSC-waarde',
  oscFloat: 'Decimale waarde is te groot',
  oscMany: 'Gebruik maximaal 128 OSC-berichten',
};

// Off devices and inactive presets are listed with this mark.
export const offMark = ' · uit';

export const numberings = [['0..127', '0–127'], ['1..128', '1–128'], ['legacy:1', 'Bron: 0–127'], ['legacy:2', 'Bron: 1–128']];

// Imported devices without `enabled` carry their source's own switch.
export function isOff(device) {
  if (typeof device.enabled === 'boolean') return !device.enabled;
  return Boolean(device.source_fields) && device.source_fields.active === '0';
}

export function deviceLabel(device) {
  return device.name + (isOff(device) ? offMark : '');
}

// Every destination a device already uses, once by id.
export function destinations(devices) {
  const seen = new Set();
  return devices
    .map((device) => device.destination)
    .filter((destination) => {
      if (!destination || seen.has(destination.id)) return false;
      seen.add(destination.id);
      return true;
    });
}

export function destinationChoices(devices) {
  return [
    ['', texts.noDestination],
    ...destinations(devices).map((destination) => ['id:' + destination.id, destination.name]),
    ['new:rtp_midi', texts.newRtp],
    ['new:android_midi', texts.android],
  ];
}

// What a destination choice saves: none, a new one named `name`, or one the
// devices still use (a vanished one is refused, not silently dropped).
export function destinationOf(value, name, devices, newId) {
  if (value === '') return null;
  if (value.startsWith('new:')) {
    if (!name.trim()) throw new Error(texts.needName);
    return { id: newId, name: name.trim(), transport: value.slice(4) };
  }
  const found = destinations(devices).find((destination) => destination.id === value.slice(3));
  if (!found) throw new Error(texts.changed);
  return found;
}

export function deviceChannel(text) {
  const trimmed = String(text).trim();
  const channel = Number(trimmed);
  if (!/^\d+$/.test(trimmed) || channel < 1 || channel > 16) throw new Error(texts.badChannel);
  return channel;
}

export function portText(device) {
  return device && device.port ? texts.storedPort + device.port : texts.noOwn;
}

// OSC values: integers as 32-bit signed numbers, floats finite as 32-bit.
export function oscValue(type, text) {
  if (type === '') return null;
  if (type === 'string') {
    if (Array.from(text).length > 1024) throw new Error(texts.oscValue);
    return { type: 'string', value: text };
  }
  const trimmed = text.trim();
  if (type === 'integer') {
    const whole = Number(trimmed);
    if (!/^-?\d+$/.test(trimmed) || whole < -2147483648 || whole > 2147483647) throw new Error(texts.oscValue);
    return { type: 'integer', value: whole };
  }
  const float = Number(trimmed);
  if (trimmed === '' || !Number.isFinite(float)) throw new Error(texts.oscValue);
  if (!Number.isFinite(Math.fround(float))) throw new Error(texts.oscFloat);
  return { type: 'float', value: float };
}

// One more OSC message for a preset that holds `count`.
export function oscMessage(input, count) {
  if (count >= 128) throw new Error(texts.oscMany);
  const device = input.device.trim();
  const address = input.address.trim();
  if (!device || Array.from(device).length > 160 || !/^\/\S*$/.test(address) || address.length > 256) throw new Error(texts.oscWrong);
  return { device, address, value: oscValue(input.type, input.value) };
}

export function oscText(message) {
  const value = message.value;
  return [message.device, message.address, ...(value ? [String(value.value)] : [])].join(' · ');
}

function quoted(name) {
  return '“' + name + '”';
}

export function deviceQuestion(name) {
  return 'Apparaat ' + quoted(name) + ' verwijderen? Presets blijven behouden. Verwijderen kan alleen als het apparaat nergens meer gebruikt wordt.';
}

export function presetQuestion(name) {
  return 'Preset ' + quoted(name) + ' verwijderen? Verwijderen kan alleen als nummers en andere presets deze niet meer gebruiken.';
}
