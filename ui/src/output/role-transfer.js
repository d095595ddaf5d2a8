// The MIDI role: who holds it, and handing it to another band device after
// the user confirmed the question. The expected owner goes along, so a
// hand-over that crossed another one is refused.

import { $, fill } from '../lib/dom.js';
import { jsonCopy } from '../lib/json-copy.js';
import { show } from './panel.js';
import { roleLine, texts, transferQuestion } from './texts.js';

export function createRoleTransfer(ctx, status) {
  let transfer = null;

  function drop() {
    transfer = null;
    show($('outputTransferQuestion'), false);
  }

  function ask() {
    const to = $('outputTransferPeer').value;
    const peer = (status.current().cue_peers || []).find((entry) => entry.id === to);
    if (!peer) return;
    transfer = { to, expected: jsonCopy(status.current().cue_owner) };
    $('outputTransferText').textContent = transferQuestion(peer.name);
    show($('outputTransferQuestion'), true);
  }

  async function confirm() {
    const held = transfer;
    drop();
    if (!held) return;
    const reply = await ctx.action('peer/cue_transfer', { to: held.to, expected: held.expected });
    ctx.result(reply ? texts.transferred : ctx.refusal());
  }

  function render(s) {
    $('outputRole').textContent = roleLine(s);
    const peers = (s.cue_peers || []).filter((peer) => peer.online && peer.cue_capable);
    show($('outputTransfer'), Boolean(s.owns_cue_token) && Boolean(s.band_configured) && peers.length > 0);
    fill($('outputTransferPeer'), peers.map((peer) => [peer.id, peer.name]));
  }

  $('outputTransferAsk').addEventListener('click', ask);
  $('outputTransferConfirm').addEventListener('click', confirm);
  $('outputTransferCancel').addEventListener('click', drop);

  return { render };
}
