// The MIDI presets screen (desktop only), the page's `initMidiControls`:
// the preset form with its steps, the presets linked to each song, the
// previews and rehearsals, and the trigger settings. Devices, the preset's
// options and the deletes come from `initMidiManagement`, which this screen
// starts. Nothing here sends to gear.
import { $, el } from './lib/dom.js';
import { libraryOf } from './midi/library.js';
import { presetFoot, presetForm, presetHead } from './midi/preset-form.js';
import { presetLabel } from './midi/preset-rules.js';
import { previewFields, previews, rehearsalFields } from './midi/previews.js';
import { songPresetFields, songPresets } from './midi/song-presets.js';
import { stepEditor, stepFields } from './midi/step-editor.js';
import { triggerEditor, triggerFields } from './midi/trigger-settings.js';

function build(panel) {
  const devicesHost = el('div', { id: 'midiDevices' });
  const presetsHost = el('div', { id: 'midiPresets' });
  panel.append(devicesHost, presetsHost);
  presetsHost.append(
    ...presetHead(),
    ...stepFields(),
    ...presetFoot(),
    ...songPresetFields(),
    ...previewFields(),
    ...triggerFields(),
    ...rehearsalFields(),
  );
  return devicesHost;
}

function initMidiControls({ read, api, action, isBusy }) {
  const panel = $('midiPanel');
  if (!panel) return { render() {} };
  const devicesHost = build(panel);
  const library = libraryOf(read);
  let management = null;
  let choicesKey = '';
  const form = presetForm({ library, action, isBusy, management: () => management });
  const steps = stepEditor(library, form);
  const links = songPresets({ library, action, isBusy, renderAll: render });
  const looks = previews({ library, api, action, chosenSong: links.chosenSong });
  const trigger = triggerEditor({ library, action });

  if (typeof window.initMidiManagement === 'function') {
    management = window.initMidiManagement({
      library,
      action,
      isBusy,
      container: devicesHost,
      optionsContainer: $('presetOptions'),
      draft: form.draft,
      changed: form.renderDraft,
      presetDeleted: form.reset,
    });
  }

  // The choices are filled again only when a name in them changed.
  function renderChoices() {
    const presetChoices = library.presets().map((preset) => [preset.id, presetLabel(preset)]);
    const key = JSON.stringify([
      presetChoices,
      library.devices().map((device) => [device.id, device.name]),
      library.songs().map((song) => [song.id, song.title]),
    ]);
    if (key === choicesKey) return;
    choicesKey = key;
    form.renderChoices(presetChoices);
    links.renderChoices(presetChoices);
    steps.renderDevices(library.devices());
  }

  function render() {
    if (!read()) return;
    renderChoices();
    links.render(choicesKey);
    trigger.render();
    looks.renderRehearsals();
    if (management) management.render();
    form.render();
  }

  form.renderDraft();
  return { render };
}

window.initMidiControls = initMidiControls;
