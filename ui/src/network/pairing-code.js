// "KOPPEL EEN BROWSER": asks the bridge for a one-time pairing link and
// shows its QR code as a picture (the SVG the program made, loaded as an
// image, never put into the page as markup), the link and until when it
// holds.

import { base64 } from '../lib/byte-text.js';
import { button, el, messageOf } from '../lib/dom.js';
import { pairingAddress, texts, validUntil } from './bridge-texts.js';

function svgPicture(svg) {
  return `data:image/svg+xml;base64,${base64(new TextEncoder().encode(svg))}`;
}

// The picture is made with its first code, so the page holds no empty image.
function qrPicture(svg) {
  const picture = el('img', { id: 'webBridgeQr', className: 'pairing-qr', alt: texts.qrLabel, width: 320, height: 320 });
  picture.src = svgPicture(svg);
  return picture;
}

// `result(text)` shows a failure.
export function pairingCode(api, result) {
  const link = el('a', { id: 'webBridgeLink', className: 'pairing-link', target: '_blank', rel: 'noopener noreferrer' });
  const expiry = el('p', { id: 'webBridgeExpiry', className: 'section-status' });
  const shown = el('div', { id: 'webBridgeCode', className: 'pairing-code hidden' }, [link, expiry]);
  const start = button('webBridgePair', texts.pair, { className: 'wide-button' });
  let asking = false;

  start.addEventListener('click', async () => {
    if (asking) return;
    asking = true;
    start.disabled = true;
    try {
      const code = await api('bridge/pair', {});
      shown.querySelector('#webBridgeQr')?.remove();
      shown.prepend(qrPicture(String(code.qr)));
      link.textContent = String(code.url);
      const address = pairingAddress(code.url);
      if (address) link.href = address;
      else link.removeAttribute('href');
      expiry.textContent = validUntil(code.expires);
      shown.classList.remove('hidden');
      result('');
    } catch (error) {
      shown.classList.add('hidden');
      result(messageOf(error));
    } finally {
      asking = false;
      start.disabled = false;
    }
  });
  return [start, shown];
}
