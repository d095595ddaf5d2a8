// Standard Base64 of bytes (an ArrayBuffer or a typed array), as the
// maker's service and the bridges read signatures and proofs.

export function base64(bytes) {
  let text = '';
  for (const byte of new Uint8Array(bytes.buffer ?? bytes, bytes.byteOffset ?? 0, bytes.byteLength)) text += String.fromCharCode(byte);
  return btoa(text);
}
