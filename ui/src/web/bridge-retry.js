// Connecting the bridge again: to the first reachable of the stored
// endpoints, probed a group at a time, or to another device of the band
// than the current one, back to the current one when none answers.

export const probeGroup = 8;

export async function connectFirst(bridge, candidates) {
  for (let at = 0; at < candidates.length; at += probeGroup) {
    const group = candidates.slice(at, at + probeGroup);
    const reachable = await Promise.all(group.map((target) => bridge.probe(target)));
    for (const [i, target] of group.entries()) {
      if (!reachable[i] || bridge.closed || bridge.suspended) continue;
      try {
        if (await bridge.connect(target)) return true;
      } catch {}
    }
  }
  return false;
}

// Answers whether one of `others` became ready.
export async function connectOther(bridge, others, current) {
  for (const target of others) {
    try {
      if (await bridge.connect(target)) return true;
    } catch {}
  }
  if (current) await bridge.connect(current).catch(() => {});
  return false;
}
