// The cards that wait for the user's choice. Each belongs to the panel's
// generation it was made in: raising the generation takes every open card
// away, and the choice it waited for answers {cancelled: text}.

import { card } from './panel-view.js';
import { texts } from './panel-rules.js';

export function createDecisions(state, host) {
  const open = new Set();

  // `choices`: [label, value]; answers the value of the button pressed.
  function decide(shape, choices) {
    return new Promise((resolve) => {
      let made;
      const settle = (value) => {
        open.delete(cancel);
        made.remove();
        resolve(value);
      };
      const cancel = (text) => settle({ cancelled: text });
      open.add(cancel);
      made = card(host, shape, choices.map(([label, value]) => [label, () => settle(value)]));
    });
  }

  function cancelAll() {
    state.generation += 1;
    for (const cancel of open) cancel(texts.routeCancelled);
    open.clear();
    host.replaceChildren();
  }

  return { decide, cancelAll, any: () => open.size > 0 };
}
