// Stand-ins for what older browsers and web views lack: random UUIDs,
// Object.hasOwn and replaceChildren. Each is installed only where missing.

import { uuidFromBytes } from './uuid.js';

export function define(target, name, value) {
  Object.defineProperty(target, name, { value, configurable: true, writable: true });
}

function randomUUID() {
  return uuidFromBytes(crypto.getRandomValues(new Uint8Array(16)));
}

function hasOwn(object, key) {
  if (object === undefined || object === null) throw new TypeError('Cannot convert undefined or null to object');
  return Object.prototype.hasOwnProperty.call(object, key);
}

// Texts become text nodes, as with the browser's own.
function replaceChildren(...items) {
  while (this.firstChild) this.removeChild(this.firstChild);
  for (const item of items) this.appendChild(item instanceof Node ? item : document.createTextNode(String(item)));
}

export function installFeatures() {
  if (window.crypto && typeof crypto.getRandomValues === 'function' && typeof crypto.randomUUID !== 'function') {
    define(crypto, 'randomUUID', randomUUID);
  }
  if (typeof Object.hasOwn !== 'function') define(Object, 'hasOwn', hasOwn);
  if (typeof Element.prototype.replaceChildren !== 'function') define(Element.prototype, 'replaceChildren', replaceChildren);
}
