// Importing the snapshots the band's devices keep online: each device's
// current package, else its previous one, only after its size, its hash and
// the core's store check.

import { sha } from './proof.js';
import { checkUtf8, snapshotMost, texts } from './cloud-rules.js';

function passesCheck(Core, bytes) {
  try {
    Core.check_store(bytes);
    return true;
  } catch {
    return false;
  }
}

// Whether `bytes` passed size, hash and the store check and came in.
async function imported(round, entry, bytes) {
  try {
    if (bytes.length !== entry.size || (await sha(bytes)) !== entry.hash) throw new Error(texts.packageChanged);
  } catch {
    return false;
  }
  await round.gate();
  try {
    // The core checks the package before it imports it.
    round.changed(await round.library.importChecked(bytes));
    return true;
  } catch (error) {
    // Only the check makes a package unusable: any other failure of the
    // import fails the round.
    if (passesCheck(round.Core, bytes)) throw error;
    return false;
  }
}

// Imports the first usable package of `device`, current first; answers
// its hash, or null. `onUnusable(current)` hears of each candidate that
// failed its size, hash or store check.
async function importFrom(round, device, onUnusable) {
  for (const entry of [device.current, device.previous]) {
    if (!entry) continue;
    // Size, hash and the store check read the bytes as they came, so a
    // large package is not encoded again for each of them.
    const bytes = await round.request(`snapshots/${device.id}/${entry.hash}`, { limit: snapshotMost, raw: true });
    // A body that is no text fails the round, as any other answer would.
    checkUtf8(bytes);
    if (await imported(round, entry, bytes)) return entry.hash;
    onUnusable(entry === device.current);
  }
  return null;
}

// Imports what changed online since `seen` (device id → hash, updated);
// answers whether the own copy was usable. `round`: {request(path,
// options), gate(), library, Core, changed(digest), unusable()}.
export async function importChanged(round, { own, devices }, seen) {
  let ownUsable = true;
  for (const device of devices) {
    if (!device.current || device.current.hash === seen[device.id]) continue;
    const isOwn = device.id === own.id;
    const hash = await importFrom(round, device, (current) => {
      round.unusable();
      if (isOwn && current) ownUsable = false;
    });
    if (hash === null) {
      if (isOwn) ownUsable = false;
      continue;
    }
    seen[device.id] = hash;
  }
  return ownUsable;
}
