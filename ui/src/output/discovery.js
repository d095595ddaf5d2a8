// The RTP-MIDI sessions found on the Wi-Fi: the search, their list, and
// the route editor's endpoint choice made from them.

import { $, el, fill } from '../lib/dom.js';
import { sessionLine, texts } from './texts.js';

export function createDiscovery(ctx, status, endpointChanged) {
  let discoveredKey = '';

  function render(s, editorBusy) {
    const discovered = s.discovered || [];
    const key = JSON.stringify(discovered);
    if (key === discoveredKey || editorBusy) return;
    discoveredKey = key;
    fill($('outputEndpoint'), [['manual', 'Handmatig adres']].concat(discovered.map((session, index) => ['session:' + index, sessionLine(session)])));
    $('outputDiscovered').replaceChildren(...discovered.map((session) => el('li', {}, [el('span', { textContent: sessionLine(session) })])));
    endpointChanged();
  }

  $('outputDiscover').addEventListener('click', async () => {
    ctx.result(texts.discovering);
    if (await ctx.action('output/discover', {})) ctx.result(texts.discovering);
    status.poll();
  });

  return { render };
}
