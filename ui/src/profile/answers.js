// The replies of the native program and of a band device's relay, turned
// into what the replica takes: an envelope, or a failure carrying the
// status, the current envelope of a conflict and a cached copy.

import { uiTexts } from './ui-texts.js';
import { journalTag } from './rules.js';
import { isObject } from './tree.js';

export function failure(text, more = {}) {
  return Object.assign(new Error(text), more);
}

export function errorText(value, fallback) {
  return isObject(value) && typeof value.error === 'string' && value.error ? value.error : fallback;
}

// `reply`: {status, value, cached}; `fallback`: the text of a failure whose
// answer names no error.
export function cloudAnswer(reply, namespace, member, fallback = uiTexts.unreachable) {
  const answer = isObject(reply) ? reply : {};
  const { value } = answer;
  if (answer.status === 409) throw failure(uiTexts.unreachable, { status: 409, envelope: value });
  if (answer.status !== 200) {
    throw failure(errorText(value, fallback), { status: answer.status, cached: answer.cached });
  }
  if (!isObject(value) || value.namespace !== namespace || value.member !== member) throw failure(uiTexts.otherUser);
  return value;
}

export function journalAnswer(frame, namespace, member) {
  if (!isObject(frame) || frame.protocol !== journalTag || frame.namespace !== namespace || frame.member !== member) {
    throw failure(uiTexts.lanOtherUser);
  }
  return frame;
}

// The native body of a profile request.
export function cloudBody(method, envelope, ifMatch) {
  if (method === 'GET') return { method };
  return { method, body: { protocol: envelope.protocol, data: envelope.data }, if_match: ifMatch };
}
