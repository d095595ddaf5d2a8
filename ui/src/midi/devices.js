// The device editor: a device's name, default channel, numbering, whether
// it is on, and its destination (one already in use, or a new RTP-MIDI or
// Android one); saving and deleting it.
import { $, button, check, el, field, fill, messageOf, setText } from '../lib/dom.js';
import { deleteDevice } from './deletes.js';
import { destinationChoices, destinationOf, deviceChannel, deviceLabel, isOff, numberings, portText, texts } from './device-rules.js';

const savedText = 'Apparaat opgeslagen. Er is niets verstuurd.';

function textInput(id, props) {
  return el('input', { type: 'text', id, autocomplete: 'off', ...props });
}

export function buildDevices(host) {
  const numbering = el('select', { id: 'deviceNumbering' });
  fill(numbering, numberings);
  host.append(
    el('h3', { textContent: 'MIDI-apparaten' }),
    field('Apparaat', el('select', { id: 'deviceChoice' })),
    el('div', { className: 'button-row' }, [button('newDevice', 'NIEUW APPARAAT')]),
    field('Naam', textInput('deviceName', { maxLength: 80 })),
    field('Standaardkanaal', textInput('deviceChannel', { inputMode: 'numeric' })),
    field('Nummering', numbering),
    check('deviceEnabled', 'Apparaat actief'),
    field('Bestemming', el('select', { id: 'deviceDestination' })),
    el('div', { id: 'deviceDestinationNameRow', className: 'hidden' }, [field('Naam nieuwe bestemming', textInput('deviceDestinationName', { maxLength: 80 }))]),
    el('p', { id: 'devicePort', className: 'section-status' }),
    el('div', { className: 'button-row' }, [
      button('saveDevice', 'APPARAAT OPSLAAN', { className: 'wide-button' }),
      button('deleteDevice', 'APPARAAT VERWIJDEREN', { className: 'small-button danger' }),
    ]),
    el('p', { id: 'deviceResult', className: 'section-status', role: 'status' }),
  );
}

// A new destination asks for its name; one through Android gets a name
// after the device's.
function destinationChanged() {
  const value = $('deviceDestination').value;
  $('deviceDestinationNameRow').classList.toggle('hidden', value !== 'new:rtp_midi' && value !== 'new:android_midi');
  if (value === 'new:android_midi') $('deviceDestinationName').value = ($('deviceName').value.trim() || 'MIDI') + texts.viaAndroid;
}

// The device to save from the form; `loaded`: the device being edited with
// its heads, null for a new one.
function deviceBody(loaded, library) {
  const channel = deviceChannel($('deviceChannel').value);
  return {
    id: loaded ? loaded.device.id : crypto.randomUUID(),
    name: $('deviceName').value.trim(),
    channel,
    numbering: $('deviceNumbering').value,
    enabled: $('deviceEnabled').checked,
    destination: destinationOf($('deviceDestination').value, $('deviceDestinationName').value, library.devices(), crypto.randomUUID()),
    heads: loaded ? loaded.heads : [],
  };
}

export function deviceEditor({ library, action, isBusy }) {
  // The device being edited with the heads its save must name; null for a
  // new one.
  let loaded = null;
  let listKey = '';

  function renderList() {
    const list = library.devices();
    const key = JSON.stringify(list);
    if (key === listKey) return;
    listKey = key;
    fill($('deviceChoice'), [['', 'Nieuw apparaat'], ...list.map((device) => [device.id, deviceLabel(device)])]);
    fill($('deviceDestination'), destinationChoices(list));
  }

  function load(id) {
    const device = library.device(id);
    loaded = device ? { device, heads: library.heads('device', id) } : null;
    $('deviceName').value = device ? device.name : '';
    $('deviceChannel').value = device ? String(device.channel) : '1';
    $('deviceNumbering').value = (device && device.numbering) || '0..127';
    $('deviceEnabled').checked = device ? !isOff(device) : true;
    listKey = '';
    renderList();
    $('deviceDestination').value = device && device.destination ? 'id:' + device.destination.id : '';
    destinationChanged();
    $('devicePort').textContent = portText(device);
  }

  async function save() {
    let device;
    try {
      device = deviceBody(loaded, library);
    } catch (error) {
      setText('deviceResult', messageOf(error));
      return;
    }
    const reply = await action('midi/device/save', device);
    if (!reply) {
      setText('deviceResult', $('notice').textContent);
      return;
    }
    listKey = '';
    renderList();
    $('deviceChoice').value = device.id;
    load(device.id);
    setText('deviceResult', savedText);
  }

  $('deviceChoice').addEventListener('change', (event) => {
    setText('deviceResult', '');
    load(event.target.value);
  });
  $('newDevice').addEventListener('click', () => {
    $('deviceChoice').value = '';
    setText('deviceResult', '');
    load('');
  });
  $('deviceDestination').addEventListener('change', destinationChanged);
  $('saveDevice').addEventListener('click', save);
  $('deleteDevice').addEventListener('click', () => {
    if (loaded) deleteDevice(action, loaded, () => load(''));
  });
  load('');

  return {
    render() {
      renderList();
      $('deleteDevice').disabled = isBusy() || !loaded;
    },
  };
}
