// What the band network screen says about the peer status: the state line,
// the leader notice, the device list, and which members of a status count
// as its configuration (an answer that raced a change of them is dropped)
// or ask for a new state view. No DOM, no window.

export const noticeMs = 8_000;

export const texts = Object.freeze({
  off: 'Onderlinge verbinding uit',
  follows: 'Volgt ',
  theLeader: 'de bandleider',
  waitingFor: 'Volgen · wacht op ',
  waitingForAny: 'Volgen · wacht op een leider',
  leading: 'Jij kiest · de band volgt jou',
  alone: 'Zelf bedienen · alleen op dit toestel',
  linked: 'Bibliotheek gekoppeld · ',
  waitingForDevice: 'Wacht op een ander apparaat',
  nowLeading: 'Jij bent nu de leider. De band volgt jouw nummerkeuze.',
  nowFollowing: 'Je volgt nu ',
  theNewLeader: 'de nieuwe bandleider',
  newLeader: 'Er is een nieuwe bandleider.',
  thisDevice: 'Dit toestel · app actief',
  networkOff: ' · onderlinge verbinding uit',
  shares: ' · deelt nummerkeuze',
  connected: 'Verbonden',
  offline: 'Offline',
  modeSelf: 'Zelf bedienen · alleen dit toestel',
  modeFollow: 'Volgen · automatisch',
  apply: 'TOEPASSEN',
  lead: 'MIJ VOLGEN',
  isLeader: 'JIJ BENT DE LEIDER',
  rescan: 'OPNIEUW ZOEKEN',
  saved: 'Nummerkeuze opgeslagen.',
  checkFailed: 'Verbinding controleren mislukt: ',
});

const separator = ' · ';

function others(network) {
  return (network.peers || []).filter((peer) => peer && peer.id !== network.id);
}

export function following(network) {
  return Boolean(network.follow) || network.auto_follow === true;
}

// The leader's name, or '' when the leader is unknown.
export function leaderName(network) {
  const leader = others(network).find((peer) => peer.id === network.follow);
  return (leader && leader.name) || '';
}

export function statusText(network) {
  if (!network || !network.enabled) return texts.off;
  if (following(network)) {
    const name = leaderName(network);
    if (network.following_live) return texts.follows + (name || texts.theLeader);
    return name ? texts.waitingFor + name : texts.waitingForAny;
  }
  if (network.publish) return texts.leading;
  if (network.private_browse) return texts.alone;
  const online = others(network).filter((peer) => peer.online).length;
  if (online === 0) return texts.waitingForDevice;
  return `${texts.linked}${online} ${online === 1 ? 'apparaat' : 'apparaten'}`;
}

export function stateLine(network) {
  const error = network && network.error;
  return error ? statusText(network) + separator + error : statusText(network);
}

// The notice for a leadership that just changed.
export function leaderNotice(network) {
  if (network.publish) return texts.nowLeading;
  if (following(network)) return `${texts.nowFollowing}${leaderName(network) || texts.theNewLeader}.`;
  return texts.newLeader;
}

// The identifying text of a leadership with a choice, or null.
export function leadershipKey(network) {
  const leadership = network && network.leadership;
  return leadership && leadership.choice ? JSON.stringify(leadership) : null;
}

// This device first, then every other peer: { name, text }.
export function deviceLines(network) {
  let own = texts.thisDevice;
  if (!network.enabled) own += texts.networkOff;
  else if (network.publish) own += texts.shares;
  const lines = [{ name: '', text: own }];
  for (const peer of others(network)) {
    let text = peer.online ? texts.connected : texts.offline;
    if (peer.publish) text += texts.shares;
    if (peer.error) text += separator + peer.error;
    lines.push({ name: typeof peer.name === 'string' ? peer.name : '', text });
  }
  return lines;
}

// The mode choice a status stands for.
export function modeOf(network) {
  return network && following(network) ? 'follow' : 'self';
}

function pick(network, keys) {
  return JSON.stringify(keys.map((key) => (network ? network[key] ?? null : null)));
}

export function configurationKey(network) {
  return pick(network, ['group', 'enabled', 'publish', 'follow', 'auto_follow', 'leadership']);
}

export function refreshKey(network) {
  return pick(network, ['leadership', 'cue_owner', 'follow', 'auto_follow', 'publish', 'following_live', 'digest', 'position']);
}
