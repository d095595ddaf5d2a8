// Samples: how a song's recorded intro is played (an external MIDI sampler,
// the mixer's USB stick through the recorder app, or an Android device's
// audio output), the SAMPLE button of the reader for the current song, and
// the sample choice of the song editor. Answers of a request that an older
// show context asked for are dropped.

import { $ } from './lib/dom.js';
import { androidHost } from './lib/android-host.js';
import { addPlayButtons, buildSamplesPanel, playButtons, renderPlayButton, renderSamplesPanel } from './samples/panel.js';
import { songOf } from './output/show-rules.js';
import { isDownloading, isPlaying, sampleOf } from './samples/rules.js';
import { createSampleChoice } from './samples/song-editor.js';
import { createSampleStatus } from './samples/status.js';

// Another script fills the catalogue; it is read when needed.
function catalogue() {
  return window.DivadiSampleCatalog || [];
}

window.initSamples = function initSamples(options) {
  const { read, isBusy } = options;
  buildSamplesPanel();
  addPlayButtons();
  const view = () => read() || {};
  const samples = createSampleStatus(options, render);
  const { kept } = samples;
  const choice = createSampleChoice(catalogue);

  function render() {
    if (!read()) return;
    samples.checkContext();
    const sample = sampleOf(songOf(view()), catalogue());
    const show = {
      view: view(),
      route: samples.route(),
      inHost: Boolean(androidHost()),
      inBrowser: Boolean(window.DivadiWeb),
      acting: kept.acting,
      busy: isBusy(),
      fresh: samples.fresh(),
      lastError: kept.lastError,
    };
    for (const [id] of playButtons) renderPlayButton(id, sample, kept.status, show);
    renderSamplesPanel(sample, kept.status, show);
  }

  async function changeRoute(value) {
    const reply = await samples.act('output/samples_mode', { route: value });
    const s = reply && reply.settings;
    const triggers = view().trigger_settings;
    if (s && triggers) {
      triggers.external_sampler = Boolean(s.external_sampler);
      triggers.sample_device_audio = s.route === 'device';
    }
    render();
  }

  function press() {
    if (isPlaying(kept.status)) samples.act('output/samples_stop', {});
    else if (view().current) samples.act('output/samples_play', { song: view().current });
  }

  if ($('sampleRoute')) {
    $('sampleRoute').addEventListener('change', (event) => changeRoute(event.target.value));
    $('sampleDownload').addEventListener('click', () => samples.act('output/samples_download', { confirm: true }));
    $('samplesPanel').addEventListener('toggle', () => {
      if (samples.panelOpen()) samples.readStatus();
    });
  }
  for (const [id] of playButtons) {
    if ($(id)) $(id).addEventListener('click', press);
  }
  samples.start();

  return {
    render,
    sample: (song) => sampleOf(song, catalogue()),
    busy: () => kept.acting || isPlaying(kept.status) || isDownloading(kept.status),
    load: choice.load,
    save: choice.save,
  };
};
