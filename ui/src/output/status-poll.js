// The output status: polled every 700 ms while the page is visible, and
// carried by every new state view too. Whichever is newer wins; a poll
// answered after a newer status came in is dropped.

import { messageOf } from '../lib/dom.js';

const pollMs = 700;

function sleeping() {
  const watch = window.DivadiActivity;
  return Boolean(watch && watch.sleeping);
}

export function createStatusPoll(ctx) {
  let status = null;
  // Raised whenever a newer status replaces the kept one, so that a poll
  // answered before that change cannot bring back an older state.
  let epoch = 0;
  // The request number taken when the kept status arrived: a state view
  // asked before that may hold an older output.
  let answered = 0;
  let polling = false;
  let seenView = null;

  function current() {
    return status || ctx.view().output || {};
  }

  // Until the next answer the state view's output holds.
  function forget() {
    status = null;
    epoch += 1;
  }

  function take(answer) {
    status = answer;
    answered = ctx.ask();
    epoch += 1;
  }

  async function poll() {
    if (polling || sleeping() || document.hidden || ctx.isBusy() || !ctx.read()) return;
    polling = true;
    const asked = epoch;
    try {
      const answer = await ctx.api('output/status');
      if (ctx.isBusy() || asked !== epoch) return;
      status = answer;
      answered = ctx.ask();
      ctx.render();
    } catch (error) {
      ctx.result(messageOf(error));
    } finally {
      polling = false;
    }
  }

  // A new state view carries the output too. It replaces the polled status
  // only when it was asked after that status arrived; an older one is
  // settled by asking again.
  function viewArrived() {
    if (ctx.read() === seenView) return;
    seenView = ctx.read();
    if (!status || ctx.viewAsked() > answered) forget();
    else poll();
  }

  function start() {
    setInterval(poll, pollMs);
    document.addEventListener('visibilitychange', () => {
      if (!document.hidden) poll();
    });
  }

  return { current, forget, take, poll, viewArrived, start };
}
