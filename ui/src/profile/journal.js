// The journal frame that band devices exchange over the band Wi-Fi: its
// reading (only the listed keys, one member, bounded) and its making.

import {
  checkPath, checkSection, journalBytes, journalPatches, journalTag, readData, sections, utf8Bytes, wholeNumber,
} from './rules.js';
import { texts } from './texts.js';
import { isObject, own, tree } from './tree.js';

const frameKeys = ['protocol', 'namespace', 'member', 'confirmed', 'patches'];
const patchKeys = ['id', 'at', 'section', 'path', 'value', 'remove', 'base_revision'];
const controlCharacter = /[\u0000-\u001f\u007f-\u009f]/;

function onlyKeys(value, allowed) {
  return isObject(value) && Object.keys(value).every((key) => allowed.includes(key));
}

function readConfirmed(raw) {
  if (raw === null) return null;
  const fine =
    onlyKeys(raw, ['revision', 'data']) &&
    wholeNumber(raw.revision) &&
    onlyKeys(raw.data, sections);
  if (!fine) throw new Error(texts.badConfirmed);
  return { revision: raw.revision, data: readData(raw.data, texts.badConfirmed) };
}

function readPatch(raw, seen) {
  const fine =
    onlyKeys(raw, patchKeys) &&
    typeof raw.id === 'string' &&
    raw.id.length >= 1 &&
    raw.id.length <= 200 &&
    !controlCharacter.test(raw.id) &&
    !seen.has(raw.id) &&
    Number.isFinite(raw.at) &&
    typeof raw.remove === 'boolean' &&
    (raw.remove || own(raw, 'value')) &&
    own(raw, 'base_revision') &&
    (raw.base_revision === null || wholeNumber(raw.base_revision));
  if (!fine) throw new Error(texts.badPatch);
  try {
    checkSection(raw.section);
    checkPath(raw.path, false);
  } catch {
    throw new Error(texts.badPatch);
  }
  seen.add(raw.id);
  const patch = { id: raw.id, at: raw.at, section: raw.section, path: raw.path.slice(), remove: raw.remove };
  if (!raw.remove) patch.value = tree(raw.value);
  patch.base_revision = raw.base_revision;
  return patch;
}

export function readFrame(raw, namespace, member) {
  let text;
  try {
    text = JSON.stringify(raw);
  } catch {
    throw new Error(texts.unwritableFrame);
  }
  const fine =
    onlyKeys(raw, frameKeys) &&
    raw.protocol === journalTag &&
    raw.namespace === namespace &&
    raw.member === member &&
    own(raw, 'confirmed') &&
    Array.isArray(raw.patches) &&
    raw.patches.length <= journalPatches &&
    utf8Bytes(text) <= journalBytes;
  if (!fine) throw new Error(texts.badFrame);
  const seen = new Set();
  return { confirmed: readConfirmed(raw.confirmed), patches: raw.patches.map((patch) => readPatch(patch, seen)) };
}

// The frame of a record: its confirmed base and every pending patch, each
// marked with the base it was made on.
export function frameOf(record) {
  const frame = {
    protocol: journalTag,
    namespace: record.namespace,
    member: record.member,
    confirmed: record.baseRevision === null ? null : { revision: record.baseRevision, data: tree(record.baseData) },
    patches: record.dirty.map((patch) => {
      const sent = { id: patch.id, at: patch.at, section: patch.section, path: patch.path.slice(), remove: Boolean(patch.remove) };
      if (!patch.remove) sent.value = tree(patch.value);
      sent.base_revision = record.baseRevision;
      return sent;
    }),
  };
  if (utf8Bytes(JSON.stringify(frame)) > journalBytes) throw new Error(texts.frameTooLarge);
  return frame;
}
