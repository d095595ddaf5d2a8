// Which requests need more than the native call: paths that reach other
// devices on the local network (an Android host must grant that first),
// paths that need the host's MIDI discovery, and the view inside a reply.

const lanPaths = ['peer/create', 'peer/join', 'peer/mode', 'peer/access', 'bridge/pair', 'output/arm', 'output/discover'];
const midiDiscoveryPaths = ['output/arm', 'output/discover'];

export function needsLanAccess(path, body) {
  return lanPaths.includes(path) || (path === 'peer/settings' && Boolean(body) && body.enabled === true);
}

export function needsMidiDiscovery(path) {
  return midiDiscoveryPaths.includes(path);
}

// An action's reply may wrap the view as `state`.
export function viewOf(reply) {
  return reply && typeof reply === 'object' && reply.state && typeof reply.state === 'object' ? reply.state : reply;
}
