// The tickets of the proposals this page made: a ticket runs its action
// once, within 45 seconds, from the same connection and while the show
// stands where it stood when the card was made.

import { texts } from './cross-texts.js';

const lifeMs = 45_000;
const mostPending = 32;

// `identity()` names the connection, `fence()` answers where the show
// stands now.
export function createTickets({ identity, fence, now }) {
  const pending = new Map();
  let lastTicket = 0;

  async function prepare(q, { run, title }) {
    lastTicket += 1;
    const ticket = String(lastTicket);
    pending.set(ticket, { run, at: now(), identity: identity(), fence: await fence() });
    while (pending.size > mostPending) pending.delete(pending.keys().next().value);
    return { ticket, title, lines: [texts.onlyHere], warnings: [texts.webWarning], reason: q.input.reason ?? '' };
  }

  async function execute({ ticket }) {
    const proposal = pending.get(ticket);
    pending.delete(ticket);
    if (!proposal || now() - proposal.at > lifeMs || proposal.identity !== identity() || proposal.fence !== (await fence()))
      throw new Error(texts.expired);
    await proposal.run();
    return texts.executed;
  }

  return { prepare, execute, clear: () => pending.clear() };
}
