// The output screen's fixed texts and the lines it builds from the output
// status, apart from the page so that the screen stays readable.
(function () {
  'use strict';

  var texts = {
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

  var phases = {
    prepared: 'Klaar om te bevestigen',
    queued: 'Wacht op uitvoering',
    running: 'Bezig',
    sent: 'Aan bestemming verstuurd',
    cancelled: 'Gestopt',
    uncertain: 'Uitkomst onzeker · niet herhaald',
    failed: 'Niet voltooid',
  };

  function jobLine(job) {
    var line = (job.automatic ? 'Automatisch · ' : '') + (job.title || '') + ' · ' + (phases[job.phase] || job.phase) + ' · ' + job.sent + '/' + job.total;
    return job.error ? line + ' · ' + job.error : line;
  }

  function nativeLine(native) {
    if (!native || !native.enabled) return '';
    if (native.phase === 'ready' || native.phase === 'connected') return texts.nativeReady;
    if (native.phase === 'retrying' || native.phase === 'unreachable') return texts.nativeRetry;
    return texts.nativePreparing;
  }

  // `names` are the names of the devices chosen for devices-only cues.
  function stateLine(status, settings, names) {
    var parts = [status.armed ? texts.armed : texts.disarmed];
    var native = status.native_connection || {};
    parts.push(nativeLine(native), native.enabled && native.error ? native.error : '');
    if (status.active) parts.push(texts.active);
    if (settings.devices_only) parts.push('Alleen: ' + (names.length ? names.join(', ') : 'geen apparaten gekozen') + '.');
    if (settings.selection_action) parts.push('Bij eigen nummerkeuze: ' + (status.armed ? 'AAN.' : 'gepauzeerd.'));
    parts.push(status.error || '', status.permission_error || '');
    return parts.filter(Boolean).join(' ');
  }

  function footer(status, settings) {
    var mode = status.armed && settings.selection_action ? 'AUTOMATISCHE CUES AAN' : status.armed ? 'MIDI-UITVOER AAN' : 'MIDI-UITVOER UIT';
    return 'LOKALE BIBLIOTHEEK · ' + mode;
  }

  function roleLine(status) {
    var owner = status.cue_owner;
    if (owner && owner.conflict) return texts.roleConflict;
    if (!status.band_configured) return texts.roleAlone;
    if (!owner) return texts.roleUnknown;
    if (status.owns_cue_token) return texts.roleOwn;
    return texts.roleOther + (status.cue_owner_name || '');
  }

  function titleLine(local) {
    if (!local || local.state === 'off') return texts.titleOff;
    if (local.connected) return texts.titleOn;
    return local.error || texts.titleOpen;
  }

  function automaticLine(status, settings) {
    if (status.permission_error) return status.permission_error;
    if (!settings.selection_action) return texts.automaticNone;
    return status.armed ? texts.automaticOn : texts.automaticPaused;
  }

  function confirmation(ticket) {
    var selected = ticket.selected && ticket.selected.preset_name ? ' · ' + ticket.selected.preset_name : '';
    var routes = ticket.routes || ticket.route || [];
    return ticket.title + selected + ': ' + ticket.total + ' berichten naar ' + routes.join(', ') + '. Nu versturen?';
  }

  var sessionSuffix = '._apple-midi._udp.local.';

  function sessionName(service) {
    var name = String(service || '');
    return name.slice(-sessionSuffix.length) === sessionSuffix ? name.slice(0, -sessionSuffix.length) : name;
  }

  window.DivadiOutputTexts = Object.freeze({
    texts: texts,
    jobLine: jobLine,
    stateLine: stateLine,
    footer: footer,
    roleLine: roleLine,
    titleLine: titleLine,
    automaticLine: automaticLine,
    confirmation: confirmation,
    sessionName: sessionName,
  });
})();
