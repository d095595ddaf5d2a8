// The rules of a preset draft: loading one from the library, the notice a
// loaded preset shows, whether a draft may be saved and the preset a save
// sends; the lines of the previews; and the trigger settings' fields.
import { hex } from '../lib/dom.js';
import { offMark } from './device-rules.js';
import { deviceName } from './steps.js';

export const texts = {
  needNameStep: 'Vul een naam in en voeg minstens één stap toe',
  tooManySteps: 'Gebruik maximaal 128 stappen',
  blocked: 'Deze preset is geblokkeerd: ',
  blockedTail: '. Voeg bewust geldige stappen toe om het te herstellen.',
  inactive: 'Deze preset staat uit. Zet de preset aan bij Gedrag, koppelingen en OSC.',
  noSteps: 'Dit nummer heeft geen presetstappen.',
  noEvents: 'Geen triggerberichten.',
  allPorts: 'Alle poorten',
  ownRoute: ' (uitvoerroute apart instellen)',
  badWait: 'Controleer de wachttijden: hele milliseconden van 0 tot en met 10000',
  badOrder: 'Controleer de volgorde: componentnummers 1 tot en met 6, gescheiden door komma’s',
  missing: 'Ontbrekende preset: ',
};

const pairedField = 'divadi.paired_preset';
const repairableReason = 'Gepaard preset ontbreekt';
const defaultOrder = [1, 4, 6, 2, 3, 5];

export function emptyDraft() {
  return {
    base: null,
    heads: [],
    name: '',
    steps: [],
    trigger: { active: true, pinned: false, pinned_breaks: false, pinned_pauses: false, attached: [], osc: [] },
    paired: '',
  };
}

// The draft of a stored preset, a copy the editor may change freely; an
// empty draft when there is none.
export function draftOf(preset, heads) {
  if (!preset) return emptyDraft();
  const trigger = preset.trigger || {};
  return {
    base: structuredClone(preset),
    heads,
    name: preset.name || '',
    steps: structuredClone(preset.steps || []),
    trigger: {
      active: trigger.active !== false,
      pinned: Boolean(trigger.pinned),
      pinned_breaks: Boolean(trigger.pinned_breaks),
      pinned_pauses: Boolean(trigger.pinned_pauses),
      attached: structuredClone(trigger.attached || []),
      osc: structuredClone(trigger.osc || []),
    },
    paired: (preset.source_fields || {})[pairedField] || '',
  };
}

// Only a missing off-preset can be declared repaired by hand; other blocks
// need new steps.
export function presetNotice(draft) {
  const base = draft.base;
  const reason = base && base.blocked_reason;
  let text = '';
  if (reason) text = texts.blocked + reason + texts.blockedTail;
  else if (base && !draft.trigger.active) text = texts.inactive;
  return { text, repairable: Boolean(reason) && String(reason).startsWith(repairableReason) };
}

// A new preset needs something to do; a stored one may be emptied.
export function canSave(draft) {
  const t = draft.trigger;
  return Boolean(draft.name) && Boolean(draft.base || draft.steps.length || t.attached.length || t.osc.length);
}

function sameSteps(a, b) {
  return JSON.stringify(a || []) === JSON.stringify(b || []);
}

// Every key of the loaded preset is kept; a blocked one stays blocked until
// its steps change or the repair is ticked.
export function presetBody(draft, repairTicked, newId) {
  const base = draft.base || {};
  const fields = structuredClone(base.source_fields || {});
  if (draft.paired) fields[pairedField] = draft.paired;
  else delete fields[pairedField];
  const changed = draft.steps.length > 0 && !sameSteps(draft.steps, base.steps);
  const repaired = Boolean(base.blocked_reason) && (changed || repairTicked);
  return {
    ...structuredClone(base),
    id: base.id || newId,
    name: draft.name,
    steps: draft.steps,
    trigger: structuredClone(draft.trigger),
    source_fields: fields,
    blocked_reason: repaired ? null : base.blocked_reason || null,
  };
}

export function presetLabel(preset) {
  return preset.name + (preset.trigger && preset.trigger.active === false ? offMark : '');
}

// A linked id whose preset is gone still shows, so it can be removed.
export function linkedLabel(presets, id) {
  const preset = presets.find((entry) => entry.id === id);
  return preset ? presetLabel(preset) : texts.missing + id;
}

export function isPinned(preset) {
  const t = (preset && preset.trigger) || {};
  return Boolean(t.pinned || t.pinned_breaks || t.pinned_pauses);
}

export function stepLines(steps, devices) {
  if (!steps || !steps.length) return texts.noSteps;
  return steps
    .map((step, index) => index + 1 + '. ' + step.at_ms + ' ms · ' + step.preset_name + ' · ' + deviceName(devices, step.device) + '\n   ' + hex(step.bytes))
    .join('\n');
}

function routeText(route) {
  if (!route || route.kind === 'all_ports') return texts.allPorts;
  if (route.kind === 'destination') return ((route.destination && route.destination.name) || '') + texts.ownRoute;
  return route.port || '';
}

export function eventLines(events) {
  if (!events || !events.length) return texts.noEvents;
  return events.map((event) => event.at_ms + ' ms · ' + routeText(event.route) + ' · ' + (event.osc ? event.osc.address : hex(event.bytes))).join('\n');
}

function wait(text) {
  const trimmed = String(text).trim();
  if (!/^\d+$/.test(trimmed) || Number(trimmed) > 10000) throw new Error(texts.badWait);
  return Number(trimmed);
}

function componentOrder(text) {
  const parts = String(text).split(',').map((part) => part.trim());
  if (!parts.every((part) => /^[1-6]$/.test(part))) throw new Error(texts.badOrder);
  return parts.map(Number);
}

// The stored settings with the typed fields over them; throws the field's
// message on a wrong wait or order.
export function triggerSettings(stored, input) {
  return {
    ...structuredClone(stored || {}),
    all_presets: input.allPresets,
    serial_queue: input.serialQueue,
    wrap: input.wrap,
    between_presets_ms: wait(input.between),
    after_component_ms: wait(input.after),
    component_order: componentOrder(input.order),
  };
}

export function orderText(settings) {
  return (settings.component_order || defaultOrder).join(', ');
}
