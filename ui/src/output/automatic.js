// Automatic cues on the user's own song choice: switched on only after a
// second confirmation, off at once.

import { $ } from '../lib/dom.js';
import { show } from './panel.js';
import { automaticLine, texts } from './texts.js';

export function createAutomatic(ctx) {
  const asking = () => !$('outputAutomaticAsk').classList.contains('hidden');

  async function setAutomatic(on) {
    show($('outputAutomaticAsk'), false);
    const body = { ...ctx.settings(), selection_action: on };
    const reply = await ctx.action('midi/settings', body);
    ctx.result(reply ? (on ? texts.automaticSet : texts.automaticOff) : ctx.refusal());
  }

  // While the question is open the box stays ticked, whatever is stored.
  function render(s) {
    const settings = ctx.settings();
    $('outputAutomatic').checked = asking() || Boolean(settings.selection_action);
    $('outputAutomatic').disabled = ctx.isBusy() || ctx.blocked();
    $('outputAutomaticState').textContent = automaticLine(s, settings);
  }

  $('outputAutomatic').addEventListener('change', (event) => {
    if (event.target.checked) show($('outputAutomaticAsk'), true);
    else setAutomatic(false);
  });
  $('outputAutomaticConfirm').addEventListener('click', () => setAutomatic(true));
  $('outputAutomaticCancel').addEventListener('click', () => {
    show($('outputAutomaticAsk'), false);
    ctx.render();
  });

  return { render };
}
