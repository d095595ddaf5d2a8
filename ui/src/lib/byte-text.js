// Bytes as standard Base64 and back, as the maker's service, the bridges
// and data addresses read them.

// `bytes`: an ArrayBuffer or a typed array (its own bytes, not a copy's).
export function base64(bytes) {
  let text = '';
  for (const byte of new Uint8Array(bytes.buffer ?? bytes, bytes.byteOffset ?? 0, bytes.byteLength)) text += String.fromCharCode(byte);
  return btoa(text);
}

// Throws on a text that is not Base64.
export function bytesOfBase64(text) {
  return Uint8Array.from(atob(text), (char) => char.charCodeAt(0));
}
