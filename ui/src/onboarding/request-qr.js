// The join request's QR code as SVG: the maker's address "/k#toestel="
// with the request, level M, cells of 4 and a margin of 16. The encoder is
// the page's `vendor-qrcode.js`, loaded on first use.

import { loadScript } from '../lib/qr-picture.js';
import { makerOrigin } from '../web/constants.js';

export function requestAddress(request) {
  return `${makerOrigin}/k#toestel=${request}`;
}

async function encoder() {
  if (typeof window.qrcode !== 'function') await loadScript(new URL('vendor-qrcode.js', document.baseURI).href);
  return window.qrcode;
}

export async function requestQrSvg(request) {
  const code = (await encoder())(0, 'M');
  code.addData(requestAddress(request));
  code.make();
  return code.createSvgTag({ cellSize: 4, margin: 16 });
}
