// The trigger settings of the whole library: sending all of a song's
// presets, the serial queue, wrapping navigation, the waits and the order
// of the components.
import { $, button, check, el, field, focusedIn, messageOf, setText } from '../lib/dom.js';
import { numberInput } from './inputs.js';
import { orderText, triggerSettings } from './preset-rules.js';

const legend = '1 Program · 4 CC · 6 OSC · 2 Raw · 3 Gekoppeld · 5 MIDI-bestand (nog niet ondersteund)';
const savedText = 'Triggerinstellingen opgeslagen. Er is niets verstuurd.';

export function triggerFields() {
  return [
    el('h4', { textContent: 'Triggerinstellingen' }),
    el('div', { id: 'triggerSettings' }, [
      check('triggerAllPresets', 'Alle presets van een nummer versturen'),
      check('triggerSerialQueue', 'Cues na elkaar in de wachtrij'),
      check('triggerWrap', 'Presetnavigatie rondom (na de laatste de eerste)'),
      numberInput('triggerBetween', 'Wachttijd tussen presets (ms)'),
      numberInput('triggerAfter', 'Wachttijd na elk onderdeel (ms)'),
      field('Volgorde van de onderdelen', el('input', { type: 'text', id: 'triggerOrder', autocomplete: 'off' })),
      el('p', { className: 'section-status', textContent: legend }),
      el('div', { className: 'button-row' }, [button('saveTrigger', 'TRIGGERINSTELLINGEN OPSLAAN')]),
    ]),
  ];
}

export function triggerEditor({ library, action }) {
  function stored() {
    return library.view().trigger_settings || {};
  }

  async function save() {
    let settings;
    try {
      settings = triggerSettings(stored(), {
        allPresets: $('triggerAllPresets').checked,
        serialQueue: $('triggerSerialQueue').checked,
        wrap: $('triggerWrap').checked,
        between: $('triggerBetween').value,
        after: $('triggerAfter').value,
        order: $('triggerOrder').value,
      });
    } catch (error) {
      setText('midiResult', messageOf(error));
      return;
    }
    const reply = await action('midi/settings', settings);
    setText('midiResult', reply ? savedText : $('notice').textContent);
  }

  // While the user types in the settings a render leaves them alone.
  function render() {
    if (focusedIn($('triggerSettings'))) return;
    const s = stored();
    $('triggerAllPresets').checked = Boolean(s.all_presets);
    $('triggerSerialQueue').checked = Boolean(s.serial_queue);
    $('triggerWrap').checked = Boolean(s.wrap);
    $('triggerBetween').value = String(s.between_presets_ms || 0);
    $('triggerAfter').value = String(s.after_component_ms || 0);
    $('triggerOrder').value = orderText(s);
  }

  $('saveTrigger').addEventListener('click', save);
  return { render };
}
