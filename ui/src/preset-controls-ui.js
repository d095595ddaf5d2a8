// The "PRESETS" menu beside the cue bar: step through or pick the presets of
// the current song, or send the on or off side of a paired preset. Every
// choice only prepares; the output screen's confirmation follows.

import { $, fill } from './lib/dom.js';
import { songPresets } from './output/show-rules.js';
import { buildMenu } from './presets/menu-dialog.js';
import { hint, label, navigable, offPreset, pairField, pairLine, stepsClosed, usable } from './presets/menu-rules.js';

function renderOpenButton({ shown, disabled }) {
  const button = $('presetMenuOpen');
  if (!button) return;
  button.classList.toggle('hidden', !shown);
  button.disabled = disabled;
  button.title = 'Presets van dit nummer';
}

// One SEND for the chosen preset, or ON and OFF when it has a pair.
function renderSendButtons(preset, off, busy) {
  $('presetMenuSend').classList.toggle('hidden', Boolean(off));
  $('presetMenuOn').classList.toggle('hidden', !off);
  $('presetMenuOff').classList.toggle('hidden', !off);
  $('presetMenuSend').disabled = busy || !usable(preset);
  $('presetMenuOn').disabled = busy || !usable(preset);
  $('presetMenuOff').disabled = busy || !usable(off);
}

window.initPresetControls = function initPresetControls(options) {
  const { read, status, isBusy } = options;
  const dialog = buildMenu();
  let openedFor = null;
  let choiceKey = '';
  const view = () => read() || {};

  function chosen() {
    const id = $('presetMenuChoice').value;
    return songPresets(view()).find((preset) => preset.id === id) || null;
  }

  function close() {
    openedFor = null;
    if (dialog.open) dialog.close();
  }

  function open() {
    if (!status().armed) {
      options.openSettings();
      return;
    }
    openedFor = view().current;
    render();
    if (!dialog.open) dialog.showModal();
  }

  function choose(presetId, extra) {
    close();
    options.prepare(presetId, extra);
  }

  function renderChoice(s, list) {
    const key = JSON.stringify([list.map((preset) => [preset.id, label(preset), (preset.source_fields || {})[pairField] || '']), (s.navigation || {}).pairs || {}]);
    if (key === choiceKey) return;
    choiceKey = key;
    fill($('presetMenuChoice'), list.map((preset) => [preset.id, label(preset)]));
  }

  function render() {
    const s = status() || {};
    const list = songPresets(view());
    const follows = options.blocked();
    renderOpenButton({ shown: Boolean(view().current) && list.length > 0 && !follows, disabled: isBusy() || Boolean(s.active) });
    if (dialog.open && (view().current !== openedFor || follows)) close();
    renderChoice(s, list);
    const steps = navigable(list);
    const busy = isBusy() || Boolean(s.active) || !s.armed;
    const closed = stepsClosed(s, steps.length, Boolean((view().trigger_settings || {}).wrap));
    $('presetMenuHint').textContent = hint(s, steps);
    $('presetMenuPrevious').disabled = busy || closed.previous;
    $('presetMenuNext').disabled = busy || closed.next;
    const preset = chosen();
    const off = offPreset(view().presets || [], preset);
    renderSendButtons(preset, off, busy);
    const pairs = (s.navigation || {}).pairs || {};
    $('presetMenuPair').textContent = pairLine(off, preset ? pairs[preset.id] : undefined);
  }

  // The chosen preset, sent as it is or as one side of its pair.
  const sendChosen = (extra) => () => {
    const preset = chosen();
    if (preset) choose(preset.id, extra);
  };

  $('presetMenuChoice').addEventListener('change', render);
  $('presetMenuPrevious').addEventListener('click', () => choose(null, { direction: -1 }));
  $('presetMenuNext').addEventListener('click', () => choose(null, { direction: 1 }));
  $('presetMenuSend').addEventListener('click', sendChosen());
  $('presetMenuOn').addEventListener('click', sendChosen({ pair_action: 'on' }));
  $('presetMenuOff').addEventListener('click', sendChosen({ pair_action: 'off' }));
  $('presetMenuClose').addEventListener('click', close);
  if ($('presetMenuOpen')) $('presetMenuOpen').addEventListener('click', open);

  return { render, open };
};
