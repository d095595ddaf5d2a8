// What both QR readers share: the size a picture is decoded at (its longer
// side at most 1,200 pixels), decoding one picture with jsQR (inverted
// colours tried too) and loading a classic script on first use. The DOM is
// touched only when called.

import { el } from './dom.js';

export const longestSide = 1_200;

export function decodeSize(width, height) {
  const scale = Math.min(1, longestSide / Math.max(width, height, 1));
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

// The decoded text of `picture` (a video, image or bitmap), or null.
export function decodePicture(decoder, picture, width, height) {
  const size = decodeSize(width, height);
  const canvas = el('canvas', { width: size.width, height: size.height });
  const context = canvas.getContext('2d', { willReadFrequently: true });
  context.drawImage(picture, 0, 0, size.width, size.height);
  const pixels = context.getImageData(0, 0, size.width, size.height);
  return decoder(pixels.data, size.width, size.height, { inversionAttempts: 'attemptBoth' })?.data ?? null;
}

export function loadScript(address) {
  return new Promise((resolve, reject) => {
    const script = el('script', { src: address, async: true });
    script.onload = resolve;
    script.onerror = reject;
    document.head.append(script);
  });
}
