// What the browser web app's enrolment is made of: its texts, the signed
// text of a request to the maker's onboarding service, the join request's
// payload and the checks on an approved delivery. No DOM.

import { claimsFit, claimsOf, isHex64 } from '../web/bridge-rules.js';
import { onboardingProofTag } from '../web/constants.js';

export const texts = Object.freeze({
  missing: 'Koppelen is op dit moment niet beschikbaar op de server. Je bestaande koppelingen blijven werken.',
  tooLarge: 'Koppelantwoord te groot.',
  unreadable: 'Koppelen is op dit moment niet beschikbaar op de server. Je bestaande koppeling blijft werken.',
  failed: 'Koppelen is tijdelijk niet beschikbaar.',
  busy: 'De koppeling wordt nog verwerkt.',
  linked: 'Deze webapp is al gekoppeld. Opnieuw scannen is niet nodig.',
  notInvitation: 'Scan de persoonlijke QR op het beheertoestel.',
  scanFirst: 'Scan eerst jouw persoonlijke QR.',
  otherDevice: 'Deze webkoppeling hoort bij een ander toestel. Niets gewist.',
  renewed: 'De toegang is intussen vernieuwd. Dit oude koppelverzoek wordt niet gebruikt.',
  certificate:
    'Koppeling goedgekeurd, maar de lokale webbrug is nog niet bereikbaar. Houd beide bandapps op het beheertoestel open en gebruik dezelfde wifi. Controleer op Apple ook of het DIVADI-certificaat wordt vertrouwd.',
  unknownAction: 'Onbekende koppelactie.',
});

export const servicePath = '/api/bandapp/v1/onboarding/';
export const requestTimeoutMs = 20_000;
export const mostReplyBytes = 256 * 1024;
export const appVersion = '0.0.1';
export const defaultName = 'DIVADI webapp';

// The text the browser key signs for one onboarding request.
export function proofText({ action, browser, milliseconds, nonce, payloadHash }) {
  return [onboardingProofTag, action, browser, milliseconds, nonce, payloadHash].join('\0');
}

export function startPayload(service, title, invitation = null) {
  const payload = { service, version: appVersion, name: String(title ?? '').slice(0, 40) || defaultName, platform: 'Web' };
  if (invitation !== null) payload.invitation = invitation;
  return payload;
}

// A stored grant counts as a link unless the bridge says it was revoked
// or has expired.
export function linked(bridgeRecord, bridgeError) {
  if (!bridgeRecord?.grant) return false;
  const error = String(bridgeError ?? '');
  return !error.includes('ingetrokken') && !error.includes('verlopen');
}

// The claims of an approved delivery meant for this browser, or null.
export function deliveryClaims(delivery, { browser, publicKey, service, now }) {
  const claims = claimsOf(delivery?.grant);
  const fits =
    claimsFit(claims, { browser, publicKey, service, namespace: delivery?.namespace, now }) &&
    isHex64(delivery.root) &&
    Array.isArray(delivery.endpoints) &&
    delivery.endpoints.length > 0;
  return fits ? claims : null;
}
