// Invitation and join-request addresses of the maker's site:
// <origin>/k#uitnodiging=<64 hex> or <origin>/k#toestel=<64 hex>. No DOM.

import { makerOrigin } from '../lib/maker-origin.js';
import { texts } from './texts.js';

const fragment = /^#(uitnodiging|toestel)=([0-9a-f]{64})$/;

// { kind, secret, url } of a valid address; throws the Dutch reason otherwise.
export function parse(text) {
  let url;
  try {
    url = new URL(String(text).trim());
  } catch {
    throw new Error(texts.invalidAddress);
  }
  if (url.origin !== makerOrigin || url.pathname !== '/k' || url.search) throw new Error(texts.invalidAddress);
  const found = fragment.exec(url.hash);
  if (!found) throw new Error(texts.expiredAddress);
  return { kind: found[1], secret: found[2], url: url.href };
}
