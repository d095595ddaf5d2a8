// The page's `initMidiManagement`, started by the MIDI presets screen:
// devices with their channel, numbering and destination; the options of
// the preset draft (behaviour, off-preset, attached presets, OSC messages);
// and the deletes of devices and presets, each asked first. The preset
// form owns the draft and hands it over through `draft`.
import { deletePreset } from './midi/deletes.js';
import { buildDevices, deviceEditor } from './midi/devices.js';
import { buildOptions, presetOptions } from './midi/preset-options.js';

function initMidiManagement({ library, action, isBusy, container, optionsContainer, draft, changed, presetDeleted }) {
  buildDevices(container);
  buildOptions(optionsContainer);
  const options = presetOptions({ library, isBusy, draft, changed });
  const devices = deviceEditor({ library, action, isBusy });
  return {
    render: devices.render,
    renderOptions: options.render,
    deletePreset: (preset, heads) => deletePreset(action, preset, heads, presetDeleted),
  };
}

window.initMidiManagement = initMidiManagement;
