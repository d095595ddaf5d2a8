// The rules of browser storage that need no database: when a storage object
// may still act, how many rounds an update gets, which leader claim is newer
// and whether a follower position still counts. No DOM, no window.

export const texts = Object.freeze({
  stalled:
    'De opgeslagen webgegevens reageren niet. Sluit andere DIVADI-webvensters en open opnieuw. Je gegevens blijven bewaard.',
  blocked: 'Sluit de andere DIVADI-tab en open opnieuw. Je gegevens blijven bewaard.',
  loggedOut:
    'Deze websessie is uitgelogd. Rond het uitloggen af in het oorspronkelijke venster en open de app opnieuw om in te loggen.',
  readAborted: 'Lezen onderbroken. Je gegevens blijven bewaard.',
  readFailed: 'Webgegevens konden niet worden gelezen.',
  writeAborted: 'Opslaan onderbroken; de vorige gegevens zijn behouden.',
  writeFailed: 'Webgegevens konden niet worden opgeslagen.',
  raced: 'Een ander venster werkt de gegevens bij. Probeer opnieuw.',
  unknownApp: 'Onbekende webapp.',
  pairingChanged: 'De koppeling is intussen veranderd. Niets gewist.',
  recoverIem: 'Herstel eerst de IEM-uitgang. Niets gewist.',
  pairingNotSaved: 'Koppelen niet opgeslagen.',
  pairingAborted: 'Koppelen onderbroken. De vorige gegevens blijven behouden.',
  wipeStalled: 'Lokale gegevens konden nog niet worden gewist. Probeer uitloggen opnieuw.',
  wipeAborted: 'Wissen onderbroken. Probeer uitloggen opnieuw.',
  wipeFailed: 'Webgegevens konden niet worden gewist.',
  enrolling: 'De nieuwe koppeling wordt voorbereid. Wacht op de bibliotheek.',
  stalePairing: 'Deze wijziging hoort bij de vorige koppeling en is niet uitgevoerd.',
  positionInvalid: 'Nummerpositie ongeldig.',
});

export const databaseName = 'divadi-apps-1';
export const recordsStore = 'records';
export const logoutKey = 'divadi-web-logout';
export const defaultTimeoutMs = 15_000;
export const updateRounds = 8;
export const maxRetiredSessions = 128;

// The records each app's enrolment replaces.
export const enrollmentRecords = Object.freeze({
  setlist: ['setlist', 'cloud', 'web-follow', 'pending-pair-setlist', 'bridge-setlist'],
  mix: ['mix-view', 'mix-profiles', 'bridge-mix'],
});

// A record's generation; a missing one counts as 0.
export function generationOf(record) {
  return record && Number.isSafeInteger(record.generation) ? record.generation : 0;
}

// Whether a storage object made under `epoch` may still act.
export function storageActive({ revoked, loggedOut, epoch, current }) {
  return !revoked && !loggedOut && !String(epoch).startsWith('pending:') && current === epoch;
}

// True when claim `a` is newer than `b`: the first differing of
// milliseconds, counter, choice, leader decides, the greater winning.
export function newerClaim(a, b) {
  if (!b) return true;
  for (const key of ['milliseconds', 'counter', 'choice', 'leader']) {
    if (a[key] === b[key]) continue;
    return a[key] > b[key];
  }
  return false;
}

// Whether a stamped position is well formed: a session text and a safe
// whole sequence of 0 or more.
export function validStamp(stamped) {
  return (
    !!stamped &&
    typeof stamped.session === 'string' &&
    Number.isSafeInteger(stamped.sequence) &&
    stamped.sequence >= 0
  );
}

// Whether a follower position from `source` still counts against the saved
// follower: a retired session never does, the same session only with a
// sequence no lower than the saved one.
export function positionCounts(saved, source, stamped) {
  if (!saved || saved.source !== source) return true;
  if ((saved.retired || []).includes(stamped.session)) return false;
  return !(saved.session === stamped.session && stamped.sequence < saved.sequence);
}

// The follower to save after applying `stamped` from `source`: a session of
// the same source that gives way joins the retired list, which keeps the
// last 128.
export function nextFollower(saved, source, stamped) {
  const retired = saved && saved.source === source ? [...(saved.retired || [])] : [];
  if (saved && saved.source === source && saved.session !== stamped.session && !retired.includes(saved.session)) {
    retired.push(saved.session);
  }
  return { source, session: stamped.session, sequence: stamped.sequence, retired: retired.slice(-maxRetiredSessions) };
}

// Runs up to `rounds` rounds of read, change and compare-and-set; `change`
// answering the object it was given means nothing changes. Answers the new
// (or unchanged) record value.
export async function updateWith({ read, cas, rounds = updateRounds }, change) {
  for (let round = 0; round < rounds; round++) {
    const old = await read();
    const next = await change(old);
    if (next === old) return old;
    if (await cas(generationOf(old), next)) return { ...next, generation: generationOf(old) + 1 };
  }
  throw new Error(texts.raced);
}
