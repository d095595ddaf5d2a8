// The rules of show mode that need no bridge: what the "web-follow" record
// says, when two claims are the same choice, and the position a leader
// publishes. No DOM, no window.

export const texts = Object.freeze({
  unknownMode: 'Kies Zelf bedienen of Volgen.',
  choiceRunning: 'De volgkeuze wordt nog verwerkt.',
  leadNeedsBridge: 'Verbind met de bandwifi voordat je de leiding overneemt.',
  leadNeedsUpdate: 'Werk de Zezododa-app op het brugtoestel bij om Mij volgen te gebruiken.',
  bridgeChanged: 'Bandverbinding veranderd. Controleer wie de leider is; de keuze is niet herhaald.',
  nowLeading: 'Jij bent nu de leider. De band volgt jouw nummerkeuze.',
  nowSelf: 'Zelf bedienen: je bladert alleen op dit toestel. De leider en de afgesproken uitvoer veranderen niet.',
  nowFollowing: 'Volgen staat aan. Je volgt automatisch de huidige bandleider.',
  takenOver: 'Een ander heeft de leiding overgenomen. Je volgt nu de nieuwe bandleider.',
  leaderChanged: 'De bandleider is veranderd. Je volgt automatisch de nieuwe leider.',
  leaderOffline: 'Je leiderverbinding is offline. De nummerkeuze is niet verstuurd.',
  notResent: ' De nummerkeuze is niet opnieuw verstuurd.',
});

export const modes = Object.freeze(['self', 'follow', 'lead']);

export function following(record) {
  return record?.enabled !== false;
}

export function leading(record) {
  return record?.enabled === false && !!record.claim;
}

export function sameChoice(a, b) {
  return !!a && !!b && ['version', 'leader', 'milliseconds', 'counter', 'choice'].every((key) => a[key] === b[key]);
}

// The body of `show/position` for the state view `state`.
export function positionBody(claim, state) {
  return {
    expected: claim,
    position: { current: state?.current ?? null, set: state?.active_set ?? null, index: state?.current_index ?? null },
  };
}

// Whether a leading browser has lost the lead: the current claim is another
// choice than its own, or the reply about its own claim no longer shares
// it, or shares another source than the current leader.
export function leadLost(stored, current, relay) {
  if (!sameChoice(current, stored)) return true;
  if (!relay) return false;
  return !relay.sharing || (relay.source != null && relay.source !== current.leader);
}
