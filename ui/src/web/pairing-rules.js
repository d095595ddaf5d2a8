// The rules of the pairing flow that need neither storage nor a bridge:
// its texts, how long a pending code is kept, when the stored record counts
// as this browser's enrolment in the code's band, and which stage a failure
// leads to. No DOM, no window.

import { claimsOf } from './bridge-rules.js';

export const pendingKey = 'pending-pair-setlist';
export const pendingMostMs = 600_000;

export const texts = Object.freeze({
  cancelled: 'Koppelen gestopt. Bestaande nummers en voorkeuren blijven bewaard.',
  opening: 'Je opgeslagen toegang wordt geopend.',
  searching: 'Je koppeling is bewaard. De lokale brug wordt gezocht.',
  connecting: 'Verbinden met het bandapparaat…',
  offline: 'Je toegang is bewaard. Gebruik dezelfde bandwifi en houd een bandapp open.',
  expired: 'Deze toegang is verlopen. Log opnieuw in met het bandwachtwoord; je gegevens blijven bewaard.',
  library: 'Apparaat geaccepteerd. Nummers, songteksten en zezododaen worden opgehaald.',
  readyFollowing:
    'Klaar. Je bibliotheek is opgeslagen en dit apparaat volgt automatisch zodra de bandleider deelt.',
  readyAlone: 'Klaar. Je bibliotheek is opgeslagen. Zelf nummers kiezen blijft op dit apparaat ingeschakeld.',
  help:
    'Nog niet verbonden. Controleer dezelfde wifi en houd de bandapp open. Vertrouw op Apple zo nodig eerst het DIVADI-certificaat; keer daarna terug. Je opgeslagen toegang blijft bewaard.',
  stillBusy: 'De vorige koppeling wordt nog afgerond.',
});

// Until when (milliseconds) a code read at `now` stays pending: ten
// minutes, or less when the code itself expires sooner.
export function pendingExpiry(now, data) {
  const own = Number.isFinite(data?.expires) && data.expires > 0 ? data.expires * 1000 : Infinity;
  return Math.min(now + pendingMostMs, own);
}

// Whether the stored bridge record is this browser's unexpired enrolment
// in the band of the pending code.
export function enrolled(record, data, identity, now) {
  if (!record || record.root !== data.root || record.namespace !== data.namespace) return false;
  const claims = claimsOf(record.grant);
  return (
    !!claims &&
    claims.browser === identity.id &&
    claims.public_key === identity.public_key &&
    Number.isFinite(claims.expires) &&
    claims.expires * 1000 > now
  );
}

// Failures of this browser's own storage are shown as they are; any
// other failure gets the help text.
export function failureStage(text) {
  return /webgegevens|browsersleutel|opslag|DataCloneError/i.test(text) ? 'storage' : 'help';
}
