// The member profile's rules on values, paths, data, patches and the online
// envelope. Everything that comes in is copied into prototype-free trees
// (tree.js); the refusal of "__proto__", "prototype" and "constructor" keys
// holds for what this device writes, while data from outside keeps such
// keys as plain keys.

import { texts } from './texts.js';
import { hollow, isObject, own, sameJson, tree, valueAt, withValueAt } from './tree.js';

export const onlineTag = 'divadi-member-profile-1';
export const journalTag = 'divadi-member-profile-lan-1';
export const journalBytes = 2 * 1024 * 1024;
export const journalPatches = 1000;
export const pendingLimit = 1000;
export const deepest = 24;
export const longestValue = 8 * 1024 * 1024;
export const longestKey = 160;
export const sections = ['preferences', 'mix_profiles'];
const forbidden = new Set(['__proto__', 'prototype', 'constructor']);

function failure(text) {
  return new Error(text);
}

function length(text) {
  return [...text].length;
}

export function utf8Bytes(text) {
  return new TextEncoder().encode(text).length;
}

function checkKeys(value, depth) {
  if (depth > deepest) throw failure(texts.tooDeep);
  if (Array.isArray(value)) {
    for (const item of value) checkKeys(item, depth + 1);
  } else if (isObject(value)) {
    for (const key of Object.keys(value)) {
      if (forbidden.has(key)) throw failure(texts.forbiddenKey);
      checkKeys(value[key], depth + 1);
    }
  } else if (typeof value === 'number' && !Number.isFinite(value)) {
    throw failure(texts.badValue);
  }
}

// A value this device stores: a prototype-free JSON copy, or a refusal.
export function localValue(value) {
  let text;
  try {
    text = JSON.stringify(value);
  } catch {
    throw failure(texts.badValue);
  }
  if (text === undefined || text.length > longestValue) throw failure(texts.badValue);
  checkKeys(value, 0);
  return tree(JSON.parse(text));
}

export function checkSection(section) {
  if (!sections.includes(section)) throw failure(texts.badSection);
  return section;
}

// `local`: the path of an edit here, where the forbidden keys are refused.
export function checkPath(path, local = true) {
  const fine =
    Array.isArray(path) &&
    path.length >= 1 &&
    path.length <= deepest &&
    path.every((key) => typeof key === 'string' && key !== '' && length(key) <= longestKey && !(local && forbidden.has(key)));
  if (!fine) throw failure(texts.badPath);
  return path.slice();
}

export function emptyData() {
  return tree({ preferences: { mix: {}, setlist: {} }, mix_profiles: {} });
}

// Only the two sections are kept; a present section must be an object.
export function readData(raw, error = texts.badEnvelope) {
  if (!isObject(raw)) throw failure(error);
  const data = emptyData();
  for (const section of sections) {
    if (!own(raw, section)) continue;
    if (!isObject(raw[section])) throw failure(error);
    data[section] = tree(raw[section]);
  }
  return data;
}

export function wholeNumber(value) {
  return Number.isSafeInteger(value) && value >= 0;
}

// The online copy as the service answers it, for the namespace and member
// asked; anything else is a refusal.
export function readEnvelope(raw, namespace, member) {
  const fine =
    isObject(raw) && raw.protocol === onlineTag && raw.namespace === namespace && raw.member === member && wholeNumber(raw.revision);
  if (!fine) throw failure(texts.badEnvelope);
  const stamp = raw.updated_at;
  const updatedAt = stamp === null || typeof stamp === 'string' || Number.isFinite(stamp) ? stamp : '';
  return { protocol: onlineTag, namespace, member, revision: raw.revision, updated_at: updatedAt, data: readData(raw.data) };
}

// The envelope, or null where it is not one.
export function envelopeOrNull(raw, namespace, member) {
  try {
    return readEnvelope(raw, namespace, member);
  } catch {
    return null;
  }
}

export function sameField(a, b) {
  return a.section === b.section && sameJson(a.path, b.path);
}

export function sameEffect(a, b) {
  return Boolean(a.remove) === Boolean(b.remove) && (a.remove || sameJson(a.value, b.value));
}

export function applyPatch(data, patch) {
  const made = tree(data);
  made[patch.section] = withValueAt(made[patch.section], patch.path, patch.remove ? undefined : patch.value);
  return made;
}

export function applyPatches(data, patches) {
  return patches.reduce(applyPatch, data);
}

export function fieldValue(data, patch) {
  return isObject(data) ? valueAt(data[patch.section], patch.path) : undefined;
}

// True when `data` already has what the patch does.
export function holds(data, patch) {
  const value = fieldValue(data, patch);
  return patch.remove ? value === undefined : value !== undefined && sameJson(value, patch.value);
}

export function canInitialise(envelope) {
  return envelope.revision === 0 && hollow(envelope.data);
}

// The identity part as the user gave it, trimmed; `what` names it in the refusal.
export function identityPart(value, what) {
  const text = typeof value === 'string' ? value.trim() : '';
  if (length(text) < 1 || length(text) > longestKey) throw failure(texts.invalid + what + '.');
  return text;
}

export function recordKey(namespace, member) {
  return 'member-profile:' + encodeURIComponent(namespace) + ':' + encodeURIComponent(member);
}
