// Deleting a device or a preset: each asked first; the core refuses while
// a song or another preset still uses it, and its refusal is shown as is.
import { $, setText } from '../lib/dom.js';
import { deviceQuestion, presetQuestion } from './device-rules.js';

async function confirmed(question, action, path, body, line) {
  if (!window.confirm(question)) return false;
  const reply = await action(path, body);
  if (!reply) setText(line, $('notice').textContent);
  return Boolean(reply);
}

// `loaded` is the device being edited with its heads; `done` clears the
// editor.
export async function deleteDevice(action, loaded, done) {
  const { device, heads } = loaded;
  if (!(await confirmed(deviceQuestion(device.name), action, 'midi/device/delete', { id: device.id, heads }, 'deviceResult'))) return;
  done();
  setText('deviceResult', 'Apparaat verwijderd.');
}

export async function deletePreset(action, preset, heads, done) {
  if (!(await confirmed(presetQuestion(preset.name), action, 'midi/preset/delete', { id: preset.id, heads }, 'midiResult'))) return;
  done();
  $('presetChoice').value = '';
  setText('midiResult', 'Preset verwijderd.');
}
