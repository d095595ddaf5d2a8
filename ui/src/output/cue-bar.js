// The cue bar under the song list and the output section's own buttons:
// what they read and when they are open. Hidden altogether on a device
// that may not send.

import { $ } from '../lib/dom.js';
import { cueButton } from './long-press.js';
import { show } from './panel.js';
import { cueControls } from './show-rules.js';
import { texts } from './texts.js';

const cueButtons = ['sendCues', 'lyricsSendCues', 'fullscreenSendCues'];

export function createCueBar(ctx, sending, openMenu) {
  function render(s) {
    const blocked = ctx.blocked();
    const controls = cueControls(s, ctx.settings(), {
      busy: ctx.isBusy(),
      blocked,
      hasSong: Boolean(ctx.currentSong()),
      pinnedChosen: Boolean($('outputPinnedChoice').value),
    });
    show($('cueBar'), !blocked);
    for (const id of cueButtons) {
      const button = $(id);
      if (!button) continue;
      button.disabled = controls.cueDisabled;
      button.title = texts.longPress;
      show(button, !blocked);
    }
    $('sendCues').textContent = controls.label;
    $('songMidiMode').textContent = controls.mode;
    $('songMidiMode').disabled = ctx.isBusy();
    $('stopCues').disabled = controls.stopDisabled;
    $('outputStop').disabled = controls.stopDisabled;
    $('outputArm').disabled = controls.armDisabled;
    $('outputPrepare').disabled = controls.prepareDisabled;
    $('outputPinned').disabled = controls.pinnedDisabled;
    $('outputDiscover').disabled = ctx.isBusy();
  }

  cueButton('sendCues', () => sending.prepare(), openMenu);
  $('songMidiMode').addEventListener('click', ctx.openSettings);

  return { render };
}
