// The preset being edited: choosing a stored one or a new one, its name,
// its list of steps, the notice of a blocked or inactive preset, and saving
// it. The draft lives here; the step editor and the preset options change
// it through `draft()`.
import { $, button, check, el, field, fill, orderedList, setText } from '../lib/dom.js';
import { canSave, draftOf, emptyDraft, presetBody, presetNotice, texts } from './preset-rules.js';
import { describe } from './steps.js';

const repairText = 'Ik heb het ontbrekende aan/uit-paar bewust hersteld';
const savedText = 'Preset opgeslagen.';

// The form's top: the preset choice down to its list of steps.
export function presetHead() {
  return [
    el('h3', { textContent: 'MIDI-presets' }),
    field('Preset', el('select', { id: 'presetChoice' })),
    el('div', { className: 'button-row' }, [button('newPreset', 'NIEUW PRESET')]),
    el('p', { id: 'presetNotice', className: 'section-status hidden', role: 'alert' }),
    el('div', { id: 'presetRepairRow', className: 'hidden' }, [check('presetRepair', repairText)]),
    field('Naam', el('input', { type: 'text', id: 'presetName', maxLength: 80, autocomplete: 'off' })),
    el('h4', { textContent: 'Stappen' }),
    el('ol', { id: 'presetSteps', className: 'ordered-list' }),
  ];
}

// The form's foot, under the step fields: the options' place, save and
// delete, and the result line.
export function presetFoot() {
  return [
    el('div', { id: 'presetOptions' }),
    el('div', { className: 'button-row' }, [
      button('savePreset', 'PRESET OPSLAAN', { className: 'wide-button' }),
      button('deletePreset', 'PRESET VERWIJDEREN', { className: 'small-button danger' }),
    ]),
    el('p', { id: 'midiResult', className: 'section-status', role: 'status' }),
  ];
}

// `management()` is the device screen with the preset options and deletes,
// when it runs.
// What the draft's steps need said, and whether a repair can be offered.
function renderNotice(draft) {
  const { text, repairable } = presetNotice(draft);
  const line = $('presetNotice');
  line.textContent = text;
  line.classList.toggle('hidden', !text);
  $('presetRepairRow').classList.toggle('hidden', !repairable);
  if (!repairable) $('presetRepair').checked = false;
}

export function presetForm({ library, action, isBusy, management }) {
  let draft = emptyDraft();

  function renderDraft() {
    $('presetName').value = draft.name;
    const describeStep = (step) => describe(step, library.devices());
    const reorder = (steps) => {
      draft.steps = steps;
      renderDraft();
    };
    orderedList($('presetSteps'), draft.steps, describeStep, reorder, isBusy());
    renderNotice(draft);
    if (management()) management().renderOptions();
  }

  function load(id) {
    draft = draftOf(library.preset(id), library.heads('preset', id));
    renderDraft();
  }

  function reset() {
    draft = emptyDraft();
    renderDraft();
  }

  // The typed name goes with the step, so a render does not lose it.
  function addStep(step) {
    draft.name = $('presetName').value;
    draft.steps = draft.steps.concat([step]);
    setText('midiResult', '');
    renderDraft();
  }

  async function save() {
    draft.name = $('presetName').value.trim();
    if (!canSave(draft)) {
      setText('midiResult', texts.needNameStep);
      return;
    }
    const preset = presetBody(draft, $('presetRepair').checked, crypto.randomUUID());
    const reply = await action('preset/save', { preset, heads: draft.heads });
    if (!reply) {
      setText('midiResult', $('notice').textContent);
      return;
    }
    load(preset.id);
    $('presetChoice').value = preset.id;
    setText('midiResult', savedText);
  }

  $('presetChoice').addEventListener('change', (event) => {
    setText('midiResult', '');
    load(event.target.value);
  });
  $('newPreset').addEventListener('click', () => {
    $('presetChoice').value = '';
    setText('midiResult', '');
    load('');
  });
  $('presetName').addEventListener('input', (event) => {
    draft.name = event.target.value;
  });
  $('savePreset').addEventListener('click', save);
  $('deletePreset').addEventListener('click', () => {
    if (management() && draft.base) management().deletePreset(draft.base, draft.heads);
  });

  return {
    draft: () => draft,
    addStep,
    reset,
    renderDraft,
    renderChoices(choices) {
      fill($('presetChoice'), [['', 'Nieuw preset'], ...choices]);
    },
    render() {
      $('deletePreset').disabled = isBusy() || !draft.base;
    },
  };
}
