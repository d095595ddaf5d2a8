// What every part of the output screen shares: the shell's callbacks, the
// state view and the output status, where results are shown, and the way
// to the output settings. `current` and `render` are set once the status
// and the screen's parts exist.

import { $ } from '../lib/dom.js';
import { isBlocked, songOf } from './show-rules.js';

export function createContext(options) {
  const ctx = {
    read: options.read,
    api: options.api,
    action: options.action,
    isBusy: options.isBusy,
    ask: options.ask,
    viewAsked: options.viewAsked,
    // The screens the output screen starts: the preset menu and the
    // Android routes, when their scripts are on the page.
    screens: {},
    current: () => ({}),
    render: () => {},
  };
  ctx.view = () => options.read() || {};
  ctx.settings = () => ctx.view().trigger_settings || {};
  ctx.currentSong = () => songOf(ctx.view());
  ctx.blocked = () => isBlocked(ctx.view(), ctx.current());
  // The shell's notice holds the reason of an action it refused.
  ctx.refusal = () => $('notice').textContent;

  // In full screen the reader's own status line shows it as well.
  ctx.result = (text) => {
    $('outputResult').textContent = text;
    const reader = $('readerStatus');
    const lyrics = $('lyricsPanel');
    if (reader && lyrics && lyrics.classList.contains('reading-fullscreen')) reader.textContent = text;
  };

  ctx.openSettings = () => {
    const close = $('closeLyrics');
    if (close && !$('lyricsPanel').classList.contains('hidden')) close.click();
    options.workspaces.open('settings', 'outputPanel');
    const automatic = $('outputAutomaticSection');
    if (automatic) automatic.open = true;
  };
  return ctx;
}
