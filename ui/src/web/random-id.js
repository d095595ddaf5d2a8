// A random version-4 UUID. A band device's local page comes over plain HTTP
// on the LAN, where crypto.randomUUID does not exist; random bytes do.
import { uuidFromBytes } from '../shell/uuid.js';

export function randomId() {
  return uuidFromBytes(crypto.getRandomValues(new Uint8Array(16)));
}
