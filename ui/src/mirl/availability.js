// Whether the assistant can be reached now. Checks of one epoch share one
// question; `hide` starts a new epoch, so an answer to an older question
// never shows the open button after the page was hidden or the route
// changed.
//
// `createAvailability({check, allowed, change})`: `check()` answers the
// status (usable exactly when `ready` is true), `allowed()` says whether a
// question may be asked now, `change({usable, status, error})` hears each
// outcome.

import { messageOf } from '../lib/dom.js';

export function createAvailability({ check, allowed = () => true, change = () => {} }) {
  let epoch = 0;
  let running = null;
  const report = (outcome) => {
    change(outcome);
    return outcome;
  };

  function ask() {
    const asked = epoch;
    const question = Promise.resolve()
      .then(check)
      .then(
        (status) => ({ usable: status?.ready === true, status, error: '' }),
        (error) => ({ usable: false, status: null, error: messageOf(error) }),
      );
    running = { epoch: asked, question };
    return question.finally(() => {
      if (running?.question === question) running = null;
    });
  }

  // An answer to a question of an older epoch is never reported: the
  // question is asked again for the epoch that holds now.
  async function refresh() {
    if (!allowed()) return report({ usable: false, status: null, error: '' });
    for (;;) {
      const asked = epoch;
      while (running && running.epoch !== epoch) await running.question;
      const outcome = await (running ? running.question : ask());
      if (asked === epoch) return report(outcome);
    }
  }

  function hide() {
    epoch += 1;
    return report({ usable: false, status: null, error: '' });
  }

  return { refresh, hide };
}
