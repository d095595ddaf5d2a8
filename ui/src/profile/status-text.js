// The one line that tells the user where their profile stands.

import { uiTexts } from './ui-texts.js';

export function statusText(status) {
  if (status.state === 'ready') return uiTexts.ready;
  if (status.state === 'syncing') return uiTexts.syncing;
  if (status.recovery > 0) return uiTexts.kept;
  if (status.lan_shared && status.dirty > 0) return uiTexts.lanShared;
  if (status.dirty > 0) return uiTexts.pending;
  return uiTexts.waiting;
}
