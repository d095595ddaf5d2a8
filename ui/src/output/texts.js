// The output screen's fixed texts and the lines it builds from the output
// status, apart from the page so that the screen stays readable.

export const texts = {
  armed: 'Uitvoer AAN op dit apparaat.',
  disarmed: 'Uitvoer UIT.',
  nativeReady: 'GP-50-verbinding staat klaar.',
  nativeRetry: 'GP-50 niet bereikbaar; verbinding wordt opnieuw geprobeerd.',
  nativePreparing: 'GP-50-verbinding wordt voorbereid.',
  active: 'Cue bezig…',
  following: 'Dit apparaat volgt de nummerkeuze: MIDI-uitvoer geblokkeerd.',
  noSong: 'Kies eerst een nummer',
  started: 'Verzending gestart. Hieronder zie je het resultaat.',
  stopped: 'Uitvoer gestopt. Er wordt niets opnieuw afgespeeld.',
  badRoute: 'Controleer naam, bestemming en poort',
  routeSaved: 'Route opgeslagen. Zet uitvoer opnieuw aan als je wilt versturen.',
  androidSaved: 'Android-MIDI-route opgeslagen. Er is niets verstuurd.',
  discovering: 'MIDI-sessies zoeken op dit wifi-netwerk…',
  automaticSet: 'Automatische cues ingesteld. Zet uitvoer bewust aan; pas een nieuwe nummerkeuze verstuurt cues.',
  automaticOff: 'Automatische cues uitgeschakeld.',
  automaticOn: 'Aan: nieuwe eigen nummerkeuze verstuurt cues.',
  automaticPaused: 'Ingesteld, maar gepauzeerd: uitvoer staat UIT.',
  automaticNone: 'Uit: nummerkeuze verstuurt geen cues.',
  roleConflict: 'Tegenstrijdige overdracht: uitvoer geblokkeerd. Koppel alle bandapparaten opnieuw; kies geen winnaar terwijl andere apparaten offline zijn.',
  roleAlone: 'Zelfstandig apparaat: uitvoer kan alleen hier worden ingeschakeld.',
  roleUnknown: 'MIDI-rol nog niet bekend. Verbind met het oorspronkelijke bandapparaat of haal de online koppeling op.',
  roleOwn: 'Dit apparaat heeft de MIDI-rol.',
  roleOther: 'MIDI-apparaat: ',
  transferred: 'Overdracht opgeslagen. Dit apparaat verstuurt geen MIDI meer. Het nieuwe apparaat ontvangt de rol via de lokale verbinding; zet daar uitvoer bewust aan.',
  titleOff: 'Titeldeling uit.',
  titleOn: 'Mixlane verbonden: songtitel wordt gedeeld.',
  titleOpen: 'Open Mixlane op dit apparaat. De songtitel wordt vanzelf gekoppeld.',
  longPress: 'Tik om MIDI te versturen; houd ingedrukt voor presets',
  generalRoute: 'Algemene MIDI-route',
  androidSuffix: ' · Bluetooth / USB op dit toestel',
};

const phases = {
  prepared: 'Klaar om te bevestigen',
  queued: 'Wacht op uitvoering',
  running: 'Bezig',
  sent: 'Aan bestemming verstuurd',
  cancelled: 'Gestopt',
  uncertain: 'Uitkomst onzeker · niet herhaald',
  failed: 'Niet voltooid',
};

export function jobLine(job) {
  const line = (job.automatic ? 'Automatisch · ' : '') + (job.title || '') + ' · ' + (phases[job.phase] || job.phase) + ' · ' + job.sent + '/' + job.total;
  return job.error ? line + ' · ' + job.error : line;
}

function nativeLine(native) {
  if (!native || !native.enabled) return '';
  if (native.phase === 'ready' || native.phase === 'connected') return texts.nativeReady;
  if (native.phase === 'retrying' || native.phase === 'unreachable') return texts.nativeRetry;
  return texts.nativePreparing;
}

// `names` are the names of the devices chosen for devices-only cues.
export function stateLine(status, settings, names) {
  const parts = [status.armed ? texts.armed : texts.disarmed];
  const native = status.native_connection || {};
  parts.push(nativeLine(native), native.enabled && native.error ? native.error : '');
  if (status.active) parts.push(texts.active);
  if (settings.devices_only) parts.push('Alleen: ' + (names.length ? names.join(', ') : 'geen apparaten gekozen') + '.');
  if (settings.selection_action) parts.push('Bij eigen nummerkeuze: ' + (status.armed ? 'AAN.' : 'gepauzeerd.'));
  parts.push(status.error || '', status.permission_error || '');
  return parts.filter(Boolean).join(' ');
}

export function footer(status, settings) {
  const mode = status.armed && settings.selection_action ? 'AUTOMATISCHE CUES AAN' : status.armed ? 'MIDI-UITVOER AAN' : 'MIDI-UITVOER UIT';
  return 'LOKALE BIBLIOTHEEK · ' + mode;
}

export function roleLine(status) {
  const owner = status.cue_owner;
  if (owner && owner.conflict) return texts.roleConflict;
  if (!status.band_configured) return texts.roleAlone;
  if (!owner) return texts.roleUnknown;
  if (status.owns_cue_token) return texts.roleOwn;
  return texts.roleOther + (status.cue_owner_name || '');
}

export function titleLine(local) {
  if (!local || local.state === 'off') return texts.titleOff;
  if (local.connected) return texts.titleOn;
  return local.error || texts.titleOpen;
}

export function automaticLine(status, settings) {
  if (status.permission_error) return status.permission_error;
  if (!settings.selection_action) return texts.automaticNone;
  return status.armed ? texts.automaticOn : texts.automaticPaused;
}

export function confirmation(ticket) {
  const selected = ticket.selected && ticket.selected.preset_name ? ' · ' + ticket.selected.preset_name : '';
  const routes = ticket.routes || ticket.route || [];
  return ticket.title + selected + ': ' + ticket.total + ' berichten naar ' + routes.join(', ') + '. Nu versturen?';
}

const sessionSuffix = '._apple-midi._udp.local.';

export function sessionName(service) {
  const name = String(service || '');
  return name.slice(-sessionSuffix.length) === sessionSuffix ? name.slice(0, -sessionSuffix.length) : name;
}

// A found session as the endpoint choice and the list of sessions show it.
export function sessionLine(session) {
  return sessionName(session.service) + ' · ' + session.port;
}

export function routeLine(route) {
  if (route.transport === 'android_midi') return route.name + texts.androidSuffix;
  return route.name + ' · ' + (route.service ? sessionName(route.service) : (route.host || '') + ':' + route.port);
}

export function transferQuestion(peerName) {
  return 'MIDI overdragen aan ' + peerName + '? Alle voorbereide en lopende cues op dit apparaat worden gestopt. Het nieuwe apparaat blijft UIT tot je het daar zelf aanzet. Als het de nummerkeuze volgt, moet je dat daar eerst stoppen.';
}
