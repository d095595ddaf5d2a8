// A version 4 UUID from 16 random bytes: byte 6 carries the version, byte 8
// the variant (top bits 10), written as lower-case hex in 8-4-4-4-12 groups.
export function uuidFromBytes(bytes) {
  const marked = Array.from(bytes, (byte, index) => {
    if (index === 6) return (byte & 0x0f) | 0x40;
    if (index === 8) return (byte & 0x3f) | 0x80;
    return byte;
  });
  const text = marked.map((byte) => (byte + 0x100).toString(16).slice(1)).join('');
  return [text.slice(0, 8), text.slice(8, 12), text.slice(12, 16), text.slice(16, 20), text.slice(20)].join('-');
}
