// The samples section of the settings and the reader's SAMPLE buttons:
// built once, then brought up to date from the sample status.

import { $, button, el, field, fill } from '../lib/dom.js';
import { cacheLine, canStart, isDownloading, isPlaying, part, routeText, statusLine, texts } from './rules.js';

export function buildSamplesPanel() {
  const settings = $('settingsWorkspace');
  if (!settings) return;
  settings.append(el('details', { id: 'samplesPanel', className: 'settings-section' }, [
    el('summary', { textContent: 'Samples' }),
    field('Samples afspelen via', el('select', { id: 'sampleRoute' })),
    el('p', { id: 'sampleRouteText', className: 'section-status' }),
    el('p', { id: 'sampleStatus', className: 'section-status', role: 'status' }),
    el('div', { id: 'sampleDownloadRow', className: 'hidden' }, [
      el('div', { className: 'button-row' }, [button('sampleDownload', texts.fetchAll, { className: 'wide-button' })]),
      el('p', { id: 'sampleCache', className: 'section-status' }),
    ]),
  ]));
}

export const playButtons = [['sampleButton', 'lyricsControls'], ['fullscreenSampleButton', 'fullscreenControls']];

export function addPlayButtons() {
  for (const [id, hostId] of playButtons) {
    if (!$(id) && $(hostId)) $(hostId).append(button(id, 'SAMPLE ▶', { className: 'small-button sample-button hidden' }));
  }
}

// `show`: `view`, `route`, `inHost`, `acting`, `busy`, `fresh`.
export function renderPlayButton(id, sample, status, show) {
  const control = $(id);
  if (!control) return;
  const now = isPlaying(status);
  const visible = (show.route !== 'midi' && Boolean(sample)) || now;
  control.classList.toggle('hidden', !visible);
  if (control.parentElement) control.parentElement.classList.toggle('has-sample', visible);
  control.textContent = now ? 'STOP SAMPLE' : 'SAMPLE ▶';
  control.title = show.route === 'device' ? texts.toDevice : texts.toUsb;
  control.disabled = show.acting || show.busy || !show.fresh || (!now && !canStart(status, sample, show));
}

// `show` as for the buttons, with `lastError` and `inBrowser`.
export function renderSamplesPanel(sample, status, show) {
  const select = $('sampleRoute');
  if (!select) return;
  const choices = [['midi', 'Externe MIDI-sampler'], ['usb', 'X32-USB-stick via Recorder']];
  if (show.inHost) choices.push(['device', 'Dit toestel (Android-audio)']);
  fill(select, choices);
  select.value = show.route;
  select.disabled = show.acting || show.busy;
  $('sampleRouteText').textContent = routeText(show.route);
  $('sampleStatus').textContent = statusLine(status, sample, show);
  $('sampleDownloadRow').classList.toggle('hidden', !show.inHost);
  const audio = part(status, 'device_audio');
  const files = audio.files || [];
  const allSaved = files.length > 0 && files.every((file) => file.saved);
  $('sampleDownload').textContent = files.some((file) => file.saved) ? texts.fetchMissing : texts.fetchAll;
  $('sampleDownload').disabled = allSaved || isDownloading(status) || !audio.supported || show.acting || show.busy;
  $('sampleCache').textContent = cacheLine(status);
}
