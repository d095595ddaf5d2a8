// How the desktop command bridge reads what comes back: the headless
// stand-in's token in the page address, its `ok`/`err` answers, and the
// web view's refusals, each turned into a reply or an Error with the
// native side's Dutch text.

import { unreachable } from './native-bridge.js';

// The token of an address fragment `#ipc=<64 hex digits>`, alone or among
// other `&`-joined parts; null without one.
export function ipcToken(hash) {
  const found = /(?:^#|&)ipc=([0-9a-f]{64})(?:&|$)/.exec(hash);
  return found ? found[1] : null;
}

// An answer holding `ok` is a reply, even a null one; anything else fails.
export function loopbackReply(answer) {
  if (answer && Object.prototype.hasOwnProperty.call(answer, 'ok')) return answer.ok;
  throw new Error((answer && answer.err) || unreachable);
}

export function webViewError(error) {
  return new Error(typeof error === 'string' ? error : (error && error.message) || unreachable);
}
