// Who uses a LAN browser outside local mode: the member of the stored
// password record, when the stored grant of the setlist service names a
// namespace and has not expired.

import { claimsOf } from '../web/bridge-rules.js';
import { isObject } from './tree.js';

// `grant`: the stored "bridge-setlist" record; `password`: the stored
// "web-password-setlist" record; `now` in milliseconds.
export function browserIdentity(grant, password, now) {
  const claims = isObject(grant) ? claimsOf(grant.grant) : null;
  if (!claims || claims.service !== 'setlist' || typeof claims.namespace !== 'string' || !claims.namespace) return null;
  if (!Number.isFinite(claims.expires) || claims.expires * 1000 <= now) return null;
  if (!isObject(password) || typeof password.member !== 'string' || !password.member) return null;
  return { namespace: claims.namespace, member: password.member };
}

// The local ticket of the password record (the signed record a bridge of
// the band issued) with its member, or null.
export function storedTicket(password) {
  const fine = isObject(password) && isObject(password.local_ticket) && typeof password.member === 'string';
  return fine ? { ticket: password.local_ticket, member: password.member } : null;
}
