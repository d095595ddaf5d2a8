// What the assistant reads of this device: the state view put into the
// Dutch member names its answers use. Empty song values are left out, so
// the assistant does not report a key or tempo nobody entered.

const allSongs = 'Alle nummers';

export function songView(song) {
  if (!song) return null;
  const view = {
    id: song.id,
    titel: song.title,
    artiest: song.artist,
    toonsoort: song.key,
    bpm: song.bpm,
    duur_s: song.duration_seconds,
    maatsoort: song.time_signature,
  };
  for (const key of Object.keys(view)) if (view[key] === undefined || view[key] === null || view[key] === '') delete view[key];
  return view;
}

// Breaks go in before their index, from the highest index down, so that
// the indexes of the ones still to come keep meaning the song positions.
export function setView(set, songs) {
  const title = (id) => songs.find((song) => song.id === id)?.title || '(onbekend nummer)';
  const order = (set.songs || []).map((id) => ({ id, nummer: title(id) }));
  const breaks = [...(set.breaks || [])].sort((a, b) => (b.before_index ?? 0) - (a.before_index ?? 0));
  for (const entry of breaks) {
    const at = Math.min(Math.max(entry.before_index ?? 0, 0), order.length);
    order.splice(at, 0, { pauze: entry.name || 'Pauze', duur_s: entry.duration_seconds || 0, telt_niet_mee: entry.excluded === true });
  }
  return { id: set.id, naam: set.name, volgorde: order };
}

function currentSong(state) {
  return songView((state.songs || []).find((song) => song.id === state.current));
}

function activeSet(state) {
  return (state.sets || []).find((set) => set.id === state.active_set) || null;
}

export function setlist(scope, state) {
  const songs = state.songs || [];
  const active = activeSet(state);
  const position = state.current_index ?? null;
  if (scope === 'huidig_nummer')
    return { huidig_nummer: currentSong(state), positie: position, zezododa: active ? active.name : allSongs };
  if (scope === 'huidige_zezododa')
    return {
      zezododa: active ? setView(active, songs) : { naam: allSongs, aantal_nummers: songs.length },
      huidig_nummer: currentSong(state),
      positie: position,
    };
  return { zezododaen: (state.sets || []).map((set) => setView(set, songs)), aantal_nummers_in_bibliotheek: songs.length };
}

const dayMs = 86_400_000;
const mostAppointments = 60;

export function agenda(days, now, state) {
  const from = now.getTime();
  const until = from + days * dayMs;
  const setName = (id) => (state.sets || []).find((set) => set.id === id)?.name ?? null;
  const found = (state.agenda || [])
    .filter((event) => {
      const start = Date.parse(event.start);
      const end = Date.parse(event.end || event.start);
      return end >= from && start <= until;
    })
    .sort((a, b) => Date.parse(a.start) - Date.parse(b.start))
    .slice(0, mostAppointments);
  return {
    afspraken: found.map((event) => ({
      titel: event.title,
      start: event.start,
      eind: event.end,
      hele_dag: event.all_day === true,
      plaats: event.location || '',
      afgelast: event.cancelled === true,
      zezododa: setName(event.set_id),
    })),
    bijgewerkt: state.agenda_refreshed_at ?? null,
    ingesteld: state.agenda_configured === true,
  };
}

// Browsing on one's own: the band network is on but this device neither
// follows nor publishes.
const selfBrowsing = (network) => network.enabled === true && !network.follow && !network.auto_follow && !network.publish;

function role(network) {
  if (!network.enabled) return 'uit';
  if (network.follow || network.auto_follow) return 'volger';
  if (network.publish) return 'leider (deelt nummerkeuze)';
  if (selfBrowsing(network)) return 'zelf bedienen (alleen lokaal)';
  return 'zelfstandig';
}

function leader(network) {
  const name = network.leadership?.name || network.leadership?.leader_name;
  if (name) return name;
  return network.auto_follow ? 'automatisch' : null;
}

// `env`: {version, online, asleep}.
export function status(state, env) {
  const network = state.network || {};
  const output = state.output || {};
  const cloud = state.cloud || {};
  const identity = state.identity || {};
  return {
    app: 'Zezododa',
    versie: env.version || '',
    apparaat: { naam: identity.name || '', platform: identity.platform || '', model: identity.model || '' },
    gepauzeerd: env.asleep === true,
    internet_volgens_toestel: env.online === true,
    band: {
      gekoppeld: network.configured === true,
      rol: role(network),
      zelf_bladeren: selfBrowsing(network),
      volgt_live: network.following_live === true,
      leider: leader(network),
      apparaten_online: network.online_count ?? 0,
      fout: network.error || '',
    },
    midi: { uitvoer_aan: output.armed === true, mag_sturen: output.eligible === true, midi_rol_bij: output.cue_owner_id || '', fout: output.error || '' },
    online_bibliotheek: {
      gekoppeld: cloud.configured === true,
      aan: cloud.enabled === true,
      bezig: cloud.busy === true,
      laatst_gelukt: cloud.last_success ?? null,
      fout: cloud.error || '',
      waarschuwing: cloud.warning || '',
    },
    huidig_nummer: currentSong(state),
  };
}
