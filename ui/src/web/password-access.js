// Band access by password and the web logout, as far as storage goes:
// taking in a login or renewal reply, and wiping everything the web apps
// keep in this browser. Login form and panels are built on these.

import { accessClaims, epochStamp, grantReply, renewalDue, renewalProofText, webLogoutKey } from './access-rules.js';
import { profilePath } from './bridge-rules.js';
import { grantRequest } from './grant-request.js';
import { randomId } from './random-id.js';
import { logoutKey } from './storage-rules.js';

export const texts = Object.freeze({
  fixedMember: (member) => `Je vaste naam blijft ${member}. Je huidige koppeling blijft behouden.`,
  recoverFirst:
    'Herstel eerst de IEM-uitgang voordat je van band of gebruiker wisselt. Je gegevens zijn behouden.',
  otherWindow: 'De toegang is in een ander venster gewijzigd. Open de webapp opnieuw; je gegevens blijven bewaard.',
  cookieKept:
    'De sessiecookie kon niet worden afgemeld. De lokale toegangssleutel is verwijderd; opnieuw inloggen vraagt het bandwachtwoord.',
  localCookieKept:
    'De lokale sessiecookie kon niet worden afgemeld. Blijf op deze pagina en probeer opnieuw zodra het bandtoestel bereikbaar is.',
});

const localLogoutPendingKey = 'divadi-web-local-logout-pending';

// Tells this and every other window that the access changed.
export function announceAccess(service) {
  localStorage.setItem(`divadi-access-${service}`, randomId());
  window.dispatchEvent(new Event('divadi-access-changed'));
}

// Takes in a grant reply for `service`; `previous` is the "bridge-" record
// the reply was asked under. Answers the grant's claims.
export async function commitWebAccess(storage, service, identity, previous, reply, { changeMember = false } = {}) {
  grantReply(reply, identity, service, Date.now());
  const claims = JSON.parse(reply.grant.payload);
  const stored = await storage.get(`web-password-${service}`);
  if (service === 'mix') {
    if (stored?.member && stored.member !== claims.member && !changeMember) throw new Error(texts.fixedMember(stored.member));
    const recovery = await storage.get('mix-iem-recovery');
    const moving = stored && (stored.root !== reply.root || stored.member !== claims.member);
    if (moving && Array.isArray(recovery?.entries) && recovery.entries.length > 0) throw new Error(texts.recoverFirst);
  }
  const expected = previous?.grant?.payload ?? null;
  await storage.update(`bridge-${service}`, (old) => {
    if ((old?.grant?.payload ?? null) !== expected) throw new Error(texts.otherWindow);
    return { grant: reply.grant, root: reply.root, namespace: reply.namespace, endpoints: reply.endpoints };
  });
  await storage.update(`web-password-${service}`, () => ({
    certificate: profilePath(reply.root),
    member: service === 'setlist' ? reply.member : claims.member,
    expires: claims.expires,
    root: reply.root,
    namespace: reply.namespace,
    local_ticket: reply.local_ticket,
    endpoints: reply.endpoints,
  }));
  if (service === 'setlist') {
    await storage.update('web-follow', (old) => old ?? { enabled: true });
    await storage.update('pending-pair-setlist', (old) => (old ? {} : old));
  }
  await storage.update(`onboarding-${service}`, (old) =>
    old && !old.complete ? { ...old, complete: true, supersededByPassword: true } : old,
  );
  announceAccess(service);
  return claims;
}

const renewTimeoutMs = 8_000;
const maxReplyChars = 50_000;

// Asks the maker's service for a fresh grant, without force only in the
// grant's last 30 days; answers whether the access was renewed.
export async function renewWebAccess(storage, service, { force = false } = {}) {
  const [identity, previous, record] = await Promise.all([storage.identity(), storage.get(`bridge-${service}`), storage.get(`web-password-${service}`)]);
  if (!record) return false;
  const claims = accessClaims(previous?.grant, previous?.namespace, identity, service, Date.now());
  if (!renewalDue(claims, Date.now(), force)) return false;
  const answer = await grantRequest('/api/bandapp/v1/web/renew', {
    identity,
    grant: previous.grant,
    proofText: (signature) => renewalProofText({ service, browser: identity.id, ...signature }),
    signal: AbortSignal.timeout(renewTimeoutMs),
    redirect: 'error',
  });
  const text = await answer.text();
  if (!answer.ok || text.length > maxReplyChars) return false;
  await commitWebAccess(storage, service, identity, previous, JSON.parse(text));
  return true;
}

async function signOff(localMode) {
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), 8_000);
  try {
    const path = localMode ? '/local/logout' : '/api/bandapp/v1/web/logout';
    const answer = await fetch(path, { method: 'POST', credentials: 'same-origin', cache: 'no-store', redirect: 'error', signal: abort.signal });
    return answer.ok;
  } catch {
    return false;
  } finally {
    clearTimeout(timer);
  }
}

function removeKeys(area) {
  for (const key of Object.keys(area)) if (webLogoutKey(key)) area.removeItem(key);
}

// Wipes what the web apps keep here, while this run owns the pending
// `epoch`. Answers the warning to show ('' for none); the epoch becomes
// complete unless a local cookie could not be signed off.
export async function purgeWebLogout(storage, epoch, { localMode = false } = {}) {
  const owns = () => localStorage.getItem(logoutKey) === epoch && epoch.startsWith('pending:');
  if (!owns()) return '';
  if (localMode) localStorage.setItem(localLogoutPendingKey, '1');
  let warning = '';
  if (await signOff(localMode)) {
    if (localMode) localStorage.removeItem(localLogoutPendingKey);
  } else {
    warning = texts.cookieKept;
  }
  if (!(await storage.logoutClear(epoch)) || !owns()) return warning;
  removeKeys(localStorage);
  removeKeys(sessionStorage);
  if (typeof caches !== 'undefined') {
    for (const name of await caches.keys()) if (name.startsWith('divadi-apps-')) await caches.delete(name);
  }
  if (navigator.serviceWorker) {
    for (const registration of await navigator.serviceWorker.getRegistrations()) {
      if (new URL(registration.scope).pathname === '/apps/') await registration.unregister();
    }
  }
  if (localMode && warning) return texts.localCookieKept;
  localStorage.setItem(logoutKey, `complete:${epochStamp()}`);
  return warning;
}

// A logout that a closed window left pending is finished before anything
// else reads storage (`makeStorage()` answers a storage of the old epoch to
// purge with). In local mode a cookie that could not be signed off stops
// the start with its warning.
export async function resumePendingWebLogout(makeStorage, { localMode = false } = {}) {
  const epoch = localStorage.getItem(logoutKey) ?? '';
  if (!epoch.startsWith('pending:')) return;
  const warning = await purgeWebLogout(makeStorage(), epoch, { localMode });
  if (localMode && warning) throw new Error(warning);
}
