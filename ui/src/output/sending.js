// Output on and off, and sending the current song's cues: prepared first,
// then executed only after the user confirmed the ticket (or, straight from
// full screen, when nothing moved meanwhile). Nothing is sent again by
// itself.

import { $, fill, messageOf } from '../lib/dom.js';
import { show } from './panel.js';
import { isPinned, songPresets } from './show-rules.js';
import { confirmation, texts } from './texts.js';

// The current song when output is on; else the settings open, or the
// user is asked to choose a song first.
function songToSend(ctx, status) {
  if (!status.current().armed) {
    ctx.openSettings();
    return null;
  }
  const song = ctx.currentSong();
  if (!song) ctx.result(texts.noSong);
  return song;
}

const cancelJob = (api, reply) => api('output/cancel', { job_id: reply.job_id }).catch(() => {});

// Straight from full screen: executed without the confirmation only when
// nothing moved while it was prepared; otherwise the job is cancelled.
function directPlay(ctx, status) {
  const { api, action } = ctx;
  let playing = false;
  const sameShow = (song, set, index) => {
    const view = ctx.view();
    return view.current === song && (view.active_set || '') === set && view.current_index === index;
  };
  return async () => {
    if (ctx.isBusy() || ctx.blocked() || playing || status.current().active) return;
    const song = songToSend(ctx, status);
    if (!song) return;
    playing = true;
    const set = ctx.view().active_set || '';
    const index = ctx.view().current_index;
    try {
      const reply = await api('output/prepare', { id: song.id });
      const still = sameShow(song.id, set, index) && status.current().armed && !ctx.blocked() && !ctx.isBusy();
      if (!still || !(await action('output/execute', { job_id: reply.job_id }))) await cancelJob(api, reply);
      else ctx.result(texts.started);
    } catch (error) {
      ctx.result(messageOf(error));
    } finally {
      playing = false;
      status.poll();
    }
  };
}

// The pinned presets' choice, filled again only when they changed.
function pinnedChoice(ctx) {
  let pinnedKey = '';
  return () => {
    const pinned = songPresets(ctx.view()).filter(isPinned).map((preset) => [preset.id, preset.name]);
    const key = JSON.stringify(pinned);
    if (key === pinnedKey) return;
    pinnedKey = key;
    fill($('outputPinnedChoice'), pinned);
  };
}

function listen({ prepare, confirm, cancel, stop }, action, status) {
  $('outputPrepare').addEventListener('click', () => prepare());
  $('outputPinned').addEventListener('click', () => prepare($('outputPinnedChoice').value));
  $('outputConfirm').addEventListener('click', confirm);
  $('outputCancel').addEventListener('click', cancel);
  $('outputArm').addEventListener('click', async () => {
    if (await action('output/arm', {})) {
      status.forget();
      status.poll();
    }
  });
  $('outputStop').addEventListener('click', stop);
  $('stopCues').addEventListener('click', stop);
}

export function createSending(ctx, status) {
  const { api, action } = ctx;
  let ticket = null;

  function dropTicket() {
    ticket = null;
    show($('outputConfirmation'), false);
  }

  async function prepare(presetId, extra) {
    const song = songToSend(ctx, status);
    if (!song) return;
    const body = { id: song.id, ...(presetId ? { preset_id: presetId } : {}), ...extra };
    try {
      const reply = await api('output/prepare', body);
      if (ctx.view().current !== song.id) {
        await cancelJob(api, reply);
        return;
      }
      ticket = { ...reply, song: song.id, title: song.title };
      $('outputConfirmationText').textContent = confirmation(ticket);
      show($('outputConfirmation'), true);
      $('outputConfirm').focus();
    } catch (error) {
      ctx.result(messageOf(error));
    }
  }

  // The ticket is dropped before the call, so a second press finds none.
  async function confirm() {
    const held = ticket;
    dropTicket();
    if (!held) return;
    const reply = await action('output/execute', { job_id: held.job_id });
    ctx.result(reply ? texts.started : ctx.refusal());
    status.poll();
  }

  async function cancel() {
    const held = ticket;
    dropTicket();
    if (!held) return;
    try {
      await api('output/cancel', { job_id: held.job_id });
    } catch (error) {
      ctx.result(messageOf(error));
    }
    status.poll();
  }

  async function stop() {
    dropTicket();
    try {
      await api('output/disarm');
      status.take(await api('output/status'));
      ctx.result(texts.stopped);
    } catch (error) {
      ctx.result(messageOf(error));
    }
    ctx.render();
  }

  // A ticket outlives neither output on nor the song it was made for.
  function render(s) {
    if (ticket && (!s.armed || ctx.view().current !== ticket.song)) dropTicket();
  }

  listen({ prepare, confirm, cancel, stop }, action, status);
  return { prepare, playDirect: directPlay(ctx, status), render, renderPinned: pinnedChoice(ctx) };
}
