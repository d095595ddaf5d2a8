// The preset draft's options: whether it is active and where it is pinned,
// its off-preset, the presets it sets off too, and its OSC messages. The
// draft belongs to the preset form, which hands it over as `draft()`.
import { $, button, check, el, field, fill, messageOf, orderedList } from '../lib/dom.js';
import { oscMessage, oscText } from './device-rules.js';
import { linkedLabel } from './preset-rules.js';

const oscTypes = [['', 'Geen waarde'], ['integer', 'Geheel getal'], ['float', 'Decimaal getal'], ['string', 'Tekst']];
const oscAdded = 'Bericht toegevoegd aan het concept; sla de preset op.';
const noPair = 'Geen aan/uit-paar';
const flags = [
  ['presetActive', 'active', 'Preset actief'],
  ['presetPinned', 'pinned', 'Apart vastgepind bij nummers'],
  ['presetPinnedBreaks', 'pinned_breaks', 'Vastgepind bij setmarkeringen'],
  ['presetPinnedPauses', 'pinned_pauses', 'Vastgepind bij pauzes'],
];

function textInput(id, maxLength) {
  return el('input', { type: 'text', id, maxLength, autocomplete: 'off' });
}

export function buildOptions(host) {
  const type = el('select', { id: 'oscType' });
  fill(type, oscTypes);
  host.append(
    el('details', { id: 'presetBehaviour', className: 'settings-subsection' }, [
      el('summary', { textContent: 'Gedrag, koppelingen en OSC' }),
      ...flags.map(([id, , label]) => check(id, label)),
      field('Aan/uit-paar', el('select', { id: 'presetPaired' })),
      el('h4', { textContent: 'Gekoppelde presets' }),
      el('ol', { id: 'presetAttached', className: 'ordered-list' }),
      field('Preset toevoegen', el('select', { id: 'presetAttachChoice' })),
      el('div', { className: 'button-row' }, [button('presetAttach', 'TOEVOEGEN')]),
      el('h4', { textContent: 'OSC-berichten' }),
      el('ol', { id: 'presetOsc', className: 'ordered-list' }),
      field('OSC-bestemming', textInput('oscDevice', 160)),
      field('OSC-adres', textInput('oscAddress', 256)),
      field('Waarde', type),
      field('Waarde', el('input', { type: 'text', id: 'oscValue', autocomplete: 'off' })),
      el('div', { className: 'button-row' }, [button('addOsc', 'BERICHT TOEVOEGEN')]),
      el('p', { id: 'oscResult', className: 'section-status', role: 'status' }),
    ]),
  );
}

// `changed` redraws the whole preset form after a switch changed.
export function presetOptions({ library, isBusy, draft, changed }) {
  function ownId() {
    const d = draft();
    return d.base ? d.base.id : '';
  }

  const label = (id) => linkedLabel(library.presets(), id);

  function render() {
    const d = draft();
    const t = d.trigger;
    for (const [id, key] of flags) $(id).checked = t[key];
    // A preset is never its own off-preset nor attached to itself.
    const others = library.presets().filter((preset) => preset.id !== ownId()).map((preset) => [preset.id, label(preset.id)]);
    fill($('presetPaired'), [['', noPair], ...others]);
    $('presetPaired').value = d.paired;
    fill($('presetAttachChoice'), others.filter(([id]) => !t.attached.includes(id)));
    orderedList($('presetAttached'), t.attached, label, (list) => {
      t.attached = list;
      render();
    }, isBusy());
    orderedList($('presetOsc'), t.osc, oscText, (list) => {
      t.osc = list;
      render();
    }, isBusy());
  }

  function attach() {
    const id = $('presetAttachChoice').value;
    const t = draft().trigger;
    if (!id || id === ownId() || t.attached.includes(id) || t.attached.length >= 128) return;
    t.attached = t.attached.concat([id]);
    render();
  }

  function addOsc() {
    const t = draft().trigger;
    const line = $('oscResult');
    try {
      const input = { device: $('oscDevice').value, address: $('oscAddress').value, type: $('oscType').value, value: $('oscValue').value };
      t.osc = t.osc.concat([oscMessage(input, t.osc.length)]);
      line.textContent = oscAdded;
      render();
    } catch (error) {
      line.textContent = messageOf(error);
    }
  }

  for (const [id, key] of flags) {
    $(id).addEventListener('change', (event) => {
      draft().trigger[key] = event.target.checked;
      changed();
    });
  }
  $('presetPaired').addEventListener('change', (event) => {
    draft().paired = event.target.value;
  });
  $('presetAttach').addEventListener('click', attach);
  $('addOsc').addEventListener('click', addOsc);

  return { render };
}
