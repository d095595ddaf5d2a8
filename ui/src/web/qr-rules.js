// What a scanned QR code may be, how large a frame is decoded, and the
// texts of the scanner. A code counts only as an address on the maker's
// site whose fragment is a device code or a pairing code. No DOM, no
// window.

import { pairingFragment } from './bridge-rules.js';
import { onlineFragment } from './cloud-rules.js';
import { makerOrigin } from './constants.js';

export { decodeSize, longestSide } from '../lib/qr-picture.js';

export const frameSpacingMs = 140;
export const photoMostBytes = 12 * 1024 * 1024;

const makerHost = new URL(makerOrigin).host;

export const texts = Object.freeze({
  heading: 'Koppelcode scannen',
  close: 'SLUIT',
  intro: 'Toon de webkoppelcode op de Android- of pc-app en richt de camera daarop.',
  retry: 'CAMERA OPNIEUW PROBEREN',
  photo: 'Of kies een foto van de QR-code',
  opening: 'Camera openen…',
  aim: 'Richt de camera op de DIVADI-koppelcode.',
  decoderMissing: 'De QR-lezer kon niet worden geladen. Vernieuw de app eenmaal met internet en probeer opnieuw.',
  noCamera: `Open de app op ${makerOrigin} om de camera te gebruiken, of kies hieronder een foto van de QR-code.`,
  blocked: `Cameratoegang is geblokkeerd. Sta de camera toe in de site-instellingen van ${makerHost} en probeer opnieuw.`,
  busy: 'Camera is bezet of kon niet starten. Sluit andere camera-apps en probeer opnieuw. Je kunt ook een QR-foto kiezen.',
  failed: 'Camera kon niet starten. Probeer opnieuw of kies hieronder een foto van de QR-code.',
  notOurs: 'Dit is geen DIVADI-koppelcode.',
  noPairing: 'Open een nieuwe webkoppelcode in de geïnstalleerde app.',
  photoTooLarge: 'Kies een foto van maximaal 12 MB.',
  photoUnreadable: 'Deze foto kon niet worden gelezen. Kies hem opnieuw.',
  photoNotImage: 'Deze foto kon niet worden geopend.',
  photoNoCode: 'Geen QR-code gevonden. Kies een scherpere foto.',
});

// What a decoded text hands on: { onlineCode } or pairing data; anything
// else throws the text to show.
export function scannedCode(text, service) {
  let address;
  try {
    address = new URL(text);
  } catch {
    throw new Error(texts.notOurs);
  }
  if (address.origin !== makerOrigin) throw new Error(texts.notOurs);
  if (service === 'setlist') {
    const onlineCode = onlineFragment(address.hash);
    if (onlineCode !== null) return { onlineCode };
  }
  const pairing = pairingFragment(address.hash, service);
  if (pairing === null) throw new Error(texts.noPairing);
  return pairing;
}


// The text for a camera that would not start.
export function cameraFailure(error) {
  const name = error?.name ?? '';
  if (name === 'NotAllowedError' || name === 'SecurityError' || name === 'PermissionDeniedError') return texts.blocked;
  if (name === 'NotReadableError' || name === 'TrackStartError' || name === 'AbortError') return texts.busy;
  return texts.failed;
}
