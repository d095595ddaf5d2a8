// The LAN page's rules that need no page: what this device calls itself,
// which assistant route a web request means, the band banner's text, and
// how long a pairing invitation is kept. No DOM, no window.

// {name, platform, model} from the browser's user agent, platform and
// touch points.
export function deviceInfo({ userAgent = '', platform = '', maxTouchPoints = 0 } = {}) {
  let kind = 'Web';
  if (/iPad/.test(userAgent) || (platform === 'MacIntel' && maxTouchPoints > 1)) kind = 'iPad';
  else if (/iPhone/.test(userAgent)) kind = 'iPhone';
  else if (/Macintosh|Mac OS X/.test(userAgent)) kind = 'Mac';
  return { name: kind === 'Web' ? 'Mijn webapp' : `Mijn ${kind}`, platform: kind, model: '' };
}

export const mirlUnavailable = 'Niet beschikbaar in de webapp.';
const conversation = '[0-9a-f-]{36}';
const routes = [
  ['GET', /^$/, 'status'],
  ['POST', /^\/conversations$/, 'open'],
  ['GET', new RegExp(`^/conversations/${conversation}$`), 'view'],
  ['DELETE', new RegExp(`^/conversations/${conversation}$`), 'forget'],
  ['POST', new RegExp(`^/conversations/${conversation}/agenda/prepare$`), 'agenda-prepare'],
  ['POST', new RegExp(`^/conversations/${conversation}/agenda/execute$`), 'agenda-execute'],
  ['POST', new RegExp(`^/conversations/${conversation}/help/prepare$`), 'help-prepare'],
  ['POST', new RegExp(`^/conversations/${conversation}/help/execute$`), 'help-execute'],
  ['POST', new RegExp(`^/conversations/${conversation}/evening$`), 'evening'],
];

// The bridge path of an assistant web request; throws for any other.
export function mirlRoute(method, path) {
  const found = routes.find(([verb, pattern]) => verb === method && pattern.test(path ?? ''));
  if (!found) throw new Error(mirlUnavailable);
  return `mirl/${found[2]}`;
}

// The band banner's text: the first that holds.
export function bannerText({ live, sourceName, leading, following, ready, busy, cloudConfigured, target }) {
  if (live) return `Volgt ${sourceName}`;
  if (leading && ready) return 'Jij kiest · de band volgt jou';
  if (!following && !leading) return 'Zelf bedienen · alleen op dit toestel';
  if (ready) return 'Volgen · wacht op een leider';
  if (busy) return 'Lokale brug zoeken…';
  if (cloudConfigured && !target) return 'Online bibliotheek · thuis zelf kiezen';
  return 'Zelf kiezen · lokale brug offline';
}

export const invitationKeptMs = 600_000;

// The pending pairing record of an invitation's code (`expires` in
// seconds): kept at most 10 minutes.
export function pendingPairing(data, code, now) {
  return { data, expires: Math.min(now + invitationKeptMs, code.expires * 1000) };
}
