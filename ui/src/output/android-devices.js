// The accompanying MIDI devices, chosen inside the Android app: each box
// and the devices-only switch save the trigger settings at once.

import { $, el } from '../lib/dom.js';
import { accompanyAfter, texts } from './android-route.js';

export function createAndroidDevices(options) {
  const { read, action, isBusy } = options;
  let devicesKey = '';
  const view = () => read() || {};

  async function saveSettings(change, done) {
    const body = { ...(view().trigger_settings || {}), ...change };
    const reply = await action('midi/settings', body);
    options.result(reply ? done : $('notice').textContent);
  }

  function deviceBox(device, devices, chosen) {
    const box = el('input', { type: 'checkbox', checked: chosen.includes(device.id), disabled: isBusy() });
    box.addEventListener('change', () => {
      saveSettings({ accompany_devices: accompanyAfter(devices, chosen, device.id, box.checked) }, texts.devicesSaved);
    });
    return el('label', { className: 'switch-row' }, [box, document.createTextNode(' ' + device.name)]);
  }

  function render() {
    const settings = view().trigger_settings || {};
    const chosen = settings.accompany_devices || [];
    const devices = view().devices || [];
    const key = JSON.stringify([devices.map((device) => [device.id, device.name]), chosen, Boolean(settings.devices_only), isBusy()]);
    if (key === devicesKey) return;
    devicesKey = key;
    $('androidDevices').replaceChildren(...devices.map((device) => deviceBox(device, devices, chosen)));
    $('androidDevicesOnly').checked = Boolean(settings.devices_only);
    $('androidDevicesOnly').disabled = isBusy();
  }

  $('androidDevicesOnly').addEventListener('change', (event) => {
    const only = event.target.checked;
    saveSettings({ devices_only: only, all_presets: false }, only ? texts.onlyDevices : texts.withBand);
  });

  return { render };
}
