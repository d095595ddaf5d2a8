// The preset menu's rules: how a preset is labelled, which presets the
// steps walk through, a preset's paired off side, and the menu's lines.

import { isPinned } from '../output/show-rules.js';

const texts = {
  position: 'Presetpositie: ',
  unknown: 'onbekend',
  noPosition: 'Nog geen presetpositie op dit apparaat. VOLGENDE begint bij de eerste actieve preset.',
  disarmed: 'Uitvoer staat UIT. Zet uitvoer eerst aan bij MIDI-instellingen.',
  lastSent: 'Laatst lokaal verstuurd: ',
  lastUnknown: 'Laatst verstuurd: onbekend.',
};

export const pairField = 'divadi.paired_preset';

export function usable(preset) {
  return Boolean(preset) && (preset.trigger || {}).active !== false && !preset.blocked_reason;
}

export function label(preset) {
  return preset.name + (isPinned(preset) ? ' · vastgepind' : '') + ((preset.trigger || {}).active === false ? ' · uit' : '') + (preset.blocked_reason ? ' · geblokkeerd' : '');
}

// The steps skip pinned presets and those switched off.
export function navigable(presets) {
  return presets.filter((preset) => (preset.trigger || {}).active !== false && !isPinned(preset));
}

// The off side of a paired preset; one the library no longer has counts as
// switched off, so it cannot be sent.
export function offPreset(allPresets, preset) {
  const id = preset && (preset.source_fields || {})[pairField];
  if (!id) return null;
  return allPresets.find((entry) => entry.id === id) || { id, name: id, trigger: { active: false } };
}

export function hint(status, steps) {
  if (!status.armed) return texts.disarmed;
  const index = (status.navigation || {}).index;
  if (typeof index !== 'number') return texts.noPosition;
  const at = steps[index];
  return texts.position + (at ? at.name : texts.unknown) + '.';
}

// Without `wrap` the steps stop at both ends; without a stored position
// only the first step forward is open.
export function stepsClosed(status, count, wrap) {
  const index = (status.navigation || {}).index;
  const hasIndex = typeof index === 'number';
  return {
    previous: !count || (!wrap && (!hasIndex || index === 0)),
    next: !count || (!wrap && hasIndex && index >= count - 1),
  };
}

// The side of a paired preset last sent here, when there is a pair.
export function pairLine(off, side) {
  if (!off) return '';
  return typeof side === 'boolean' ? texts.lastSent + (side ? 'AAN' : 'UIT') + '.' : texts.lastUnknown;
}
