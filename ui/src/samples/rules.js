// The samples screen's rules, apart from the page: which sample a song
// has, how samples are played, whether SAMPLE may start, and the lines the
// screen shows. `status` is the last reply of the sample paths (or null).

import { isFollowing } from '../output/show-rules.js';

export const texts = {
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

export const sampleField = 'divadi.sample.v1';
export const defaultFolder = 'DIVADI-Samples';

export function entryOf(catalogue, file) {
  return catalogue.find((entry) => entry.file === file);
}

// The song's own choice first; an unreadable choice means no sample.
export function sampleOf(song, catalogue) {
  if (!song) return null;
  const fields = song.source_fields || {};
  if (Object.prototype.hasOwnProperty.call(fields, sampleField)) {
    let choice;
    try {
      choice = JSON.parse(fields[sampleField]);
    } catch {
      return null;
    }
    if (!choice || typeof choice.file !== 'string' || !choice.file) return null;
    const folder = typeof choice.folder === 'string' && choice.folder ? choice.folder : defaultFolder;
    return entryOf(catalogue, choice.file) || { file: choice.file, folder, label: choice.file, songs: [] };
  }
  return catalogue.find((entry) => song.source_id && entry.songs.some((linked) => linked.source_id === song.source_id)) || null;
}

// The source fields with the editor's choice written in: 'auto' leaves the
// song to its linked sample, any other value names a catalogue file (an
// unknown one means none).
export function fieldsWithChoice(fields, choice, catalogue) {
  const next = { ...fields };
  if (choice === 'auto') {
    delete next[sampleField];
    return next;
  }
  const entry = entryOf(catalogue, choice);
  next[sampleField] = JSON.stringify(entry ? { file: entry.file, folder: entry.folder || defaultFolder } : { file: '' });
  return next;
}

export function part(status, name) {
  return (status && status[name]) || {};
}

// The status's route wins; before one arrives the trigger settings tell.
export function routeOf(status, settings) {
  if (status && status.settings && status.settings.route) return status.settings.route;
  if (settings.external_sampler !== false) return 'midi';
  return settings.sample_device_audio ? 'device' : 'usb';
}

// What a status answer belongs to: asked under another context, it is
// dropped.
export function showContext(view) {
  const s = view.trigger_settings || {};
  const n = view.network || {};
  return JSON.stringify([view.current || null, s.external_sampler, s.sample_device_audio, n.id, n.group, n.enabled, n.publish, n.follow, n.auto_follow, n.private_browse, n.leadership]);
}

export function isPlaying(status) {
  return Boolean(part(status, 'recorder').playing || (part(status, 'device_audio').player || {}).playing);
}

export function isDownloading(status) {
  return Boolean((part(status, 'device_audio').download || {}).busy);
}

export function savedOnDevice(status, sample) {
  return Boolean(sample) && (part(status, 'device_audio').files || []).some((file) => file.file === sample.file && file.saved);
}

// Without a recorder on this device it is started on demand, so USB counts
// as ready then.
function routeReady(route, status, sample, inHost) {
  if (route === 'device') return inHost && Boolean(part(status, 'device_audio').supported) && savedOnDevice(status, sample);
  const recorder = part(status, 'recorder');
  return !recorder.available || (!recorder.busy && Boolean(recorder.can_play));
}

// `show`: `view`, `route`, `inHost`.
export function canStart(status, sample, show) {
  const s = part(status, 'settings');
  const network = show.view.network || {};
  return s.can_start !== false && !network.private_browse && !isFollowing(show.view) && routeReady(show.route, status, sample, show.inHost) && s.song === show.view.current;
}

function usbLine(status, inBrowser) {
  const recorder = part(status, 'recorder');
  if (!recorder.available) return inBrowser ? texts.usbStartBrowser : texts.usbStartDesktop;
  if (!recorder.connected) return texts.usbSearching;
  if (!recorder.mounted) return texts.usbNoStick;
  if (recorder.playing) return texts.usbPlaying;
  if (recorder.busy) return texts.usbChecking;
  return recorder.can_play ? texts.usbReady : texts.usbInUse;
}

function deviceLine(status, sample, inHost) {
  if (!inHost) return texts.deviceOutside;
  if ((part(status, 'device_audio').player || {}).playing) return texts.devicePlaying;
  if (!sample) return texts.deviceNone;
  return savedOnDevice(status, sample) ? texts.deviceSaved : texts.deviceFetch;
}

// `show`: `route`, `lastError`, `acting`, `inHost`, `inBrowser`; the first
// line that applies.
export function statusLine(status, sample, show) {
  if (show.lastError) return show.lastError;
  if (part(status, 'settings').permission_error) return part(status, 'settings').permission_error;
  if (show.acting && show.route === 'usb' && !part(status, 'recorder').available) return texts.starting;
  const failure = (part(status, 'device_audio').player || {}).error || part(status, 'recorder').error;
  if (failure) return failure;
  if (show.route === 'midi') return texts.midi;
  return show.route === 'device' ? deviceLine(status, sample, show.inHost) : usbLine(status, show.inBrowser);
}

export function cacheLine(status) {
  if (!status) return texts.checkCache;
  const audio = part(status, 'device_audio');
  const download = audio.download || {};
  const files = audio.files || [];
  const saved = files.filter((file) => file.saved).length;
  const line = download.error || '';
  if (download.busy) return line + ' · Ophalen: ' + download.done + ' / ' + download.total;
  return line + ' · ' + saved + ' / ' + files.length + ' samples offline bewaard';
}

export function routeText(route) {
  if (route === 'midi') return texts.routeMidi;
  return route === 'usb' ? texts.routeUsb : texts.routeDevice;
}
