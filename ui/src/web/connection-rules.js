// The texts of the band-connection panel, the access settings and the web
// logout's question, built from plain facts so that they need no page.

const appName = { setlist: 'Zezododa', mix: 'Mixlane' };

export const texts = Object.freeze({
  label: 'Verbinding met de band',
  help: 'Verbindingshulp',
  retry: 'OPNIEUW ZOEKEN',
  whoAmI: 'WIE BEN IK',
  otherRoute: 'Andere verbindingsroute',
  selfChosen: 'Niet verbonden met de band · zelf bedienen',
  searching: 'Bandwifi zoeken…',
  offline: 'Niet verbonden met de band',
  known: ' Hieronder staan bekende toestellen; een vermelding betekent niet dat het toestel nu bereikbaar is.',
  selfHelp: 'Je kiest nummers zelf op dit toestel. Kies Volgen in de instellingen om de leider automatisch te volgen.',
  settings: 'Bandverbinding en toegang',
  settingsHelp:
    'Opgeslagen gegevens, de verbinding met de band en internet zijn afzonderlijke onderdelen. Zonder internet kun je op de bandwifi de leider blijven volgen.',
  appleLink: 'Apple: DIVADI-certificaat openen',
  restore: 'TOEGANG HERSTELLEN MET WACHTWOORD',
  appSaved: 'App opgeslagen. ',
  appSaving: 'App wordt nog offline opgeslagen. ',
  dataKept: 'Gegevens bewaard. ',
  dataAwaited: 'Wacht op je bandgegevens. ',
  bandTested: 'Lokale bandverbinding getest en gereed.',
  bandAwaitingData: 'Verbonden met een bandtoestel; wacht op actuele gegevens.',
  bandAwaited: 'Wacht op de bandwifi en een geopende bandapp.',
  statusFailed: 'De bandverbinding wordt gezocht. Je gegevens blijven bewaard.',
  logoutIntro: 'Uitloggen verwijdert alle lokale gegevens van Zezododa en Mixlane op dit browseradres. Je online gegevens blijven bewaard.',
  logoutLibrary: 'De lokale bibliotheek wordt verwijderd, inclusief wijzigingen die nog niet gedeeld zijn.',
  logoutProfiles: 'Er staan lokale profielwijzigingen of herstelgegevens op dit toestel.',
  logoutPairings: 'Ook bewaarde koppelingen en lokale mixprofielen worden verwijderd.',
  logoutKeep: 'Wil je wijzigingen bewaren? Annuleer en synchroniseer of exporteer ze eerst.',
  logoutGo: 'Doorgaan en lokale gegevens verwijderen?',
});

// The panel's status line: its `data-state` and its text. `phase` is
// "connecting", "searching" or anything else for offline.
export function connectionStatus({ connected, targetName, selfChosen, phase, destinationName }) {
  if (connected) return { state: 'connected', text: `Verbonden met ${targetName || 'bandtoestel'}` };
  if (selfChosen) return { state: 'offline', text: texts.selfChosen };
  if (phase === 'connecting') return { state: 'searching', text: `Verbinden met ${destinationName || 'bandtoestel'}…` };
  if (phase === 'searching') return { state: 'searching', text: texts.searching };
  return { state: 'offline', text: texts.offline };
}

export function connectionHelp(service, { selfChosen, known }) {
  if (selfChosen) return texts.selfHelp;
  const base =
    `De app zoekt vanzelf verbinding. Gebruik dezelfde bandwifi en houd ${appName[service]} op een bandtoestel open. ` +
    'Als je browser lokaal netwerkgebruik vraagt, sta dat toe. Je bewaarde gegevens blijven behouden.';
  return known ? base + texts.known : base;
}

// The links to the local pages: address routes and lone host-name routes
// in `main`, the host-name route of a device with addresses in `other`.
export function connectionLinks(destinations) {
  const main = [];
  const other = [];
  for (const destination of destinations) {
    const byName = !/^\d+(\.\d+){3}$/.test(new URL(destination.url).hostname);
    const text = byName
      ? `Open ${destination.name || 'bandtoestel'} via toestelnaam`
      : `Open ${destination.name || `Bandtoestel ${main.length + 1}`}`;
    (destination.fallback ? other : main).push({ text, url: destination.url, id: destination.id });
  }
  return { main, other };
}

// Last opened device first, the rest in their stored order.
export function lastOpenedFirst(destinations, lastId) {
  return [...destinations].sort((a, b) => Number(b.id === lastId) - Number(a.id === lastId));
}

export function accessStatusLine({ offlineReady, dataStored, ready, bandReady }) {
  const band = ready && bandReady ? texts.bandTested : ready ? texts.bandAwaitingData : texts.bandAwaited;
  return (offlineReady ? texts.appSaved : texts.appSaving) + (dataStored ? texts.dataKept : texts.dataAwaited) + band;
}

const filled = (list) => Array.isArray(list) && list.length > 0;

// A member-profile record with changes not yet sent, recovery or seed data.
function profileAtRisk(value) {
  return !!value && typeof value === 'object' && (filled(value.dirty) || filled(value.recovery) || !!value.seedData);
}

// The warnings the logout question names, from the stored records and
// the member-profile records (each a [key, value] list).
export function logoutWarnings(records, profiles = []) {
  const keys = new Map(records);
  const warnings = [];
  if (keys.get('setlist')) warnings.push(texts.logoutLibrary);
  if (profiles.some(([, value]) => profileAtRisk(value))) warnings.push(texts.logoutProfiles);
  const mixProfiles = keys.get('mix-profiles');
  if (keys.get('pending-pair-setlist')?.data || (mixProfiles && Object.keys(mixProfiles).some((name) => name !== 'generation'))) {
    warnings.push(texts.logoutPairings);
  }
  return warnings;
}

export function logoutQuestion(warnings) {
  const parts = [texts.logoutIntro, ''];
  if (warnings.length > 0) parts.push(...warnings, '');
  parts.push(texts.logoutKeep, '', texts.logoutGo);
  return parts.join('\n');
}
