// Brings the stored conversation back after the panel opens or a turn
// broke off: its texts, and the cards it still waited for or the turn that
// failed after the user's message.

import { messageOf } from '../lib/dom.js';
import { bubble, line, renderMarkdown, texts as viewTexts } from './panel-view.js';
import { conversationGone, defaultRounds, recovered, texts } from './panel-rules.js';

// `panel`: {browser, state, view, availability, mirlApi, setState,
// remember, turn, handleCalls}.
export async function recover(panel) {
  const { browser, state, view } = panel;
  if (!state.conversation) return;
  if (!state.usable) await panel.availability.refresh();
  let found;
  try {
    found = await panel.mirlApi('GET', '/conversations/' + state.conversation);
  } catch (error) {
    if (conversationGone(error, browser)) panel.remember(null);
    line(view.log, messageOf(error));
    return;
  }
  view.log.replaceChildren();
  const next = recovered(found);
  for (const { mine, text } of next.bubbles) renderMarkdown(bubble(view.log, mine ? viewTexts.you : viewTexts.mirl).body, text);
  if (next.pending) {
    line(view.log, texts.earlierProposal);
    await panel.handleCalls({ tool_calls: next.pending, brake: next.brake, rounds: defaultRounds });
  } else if (next.retry) await panel.turn({ retry: true });
  else panel.setState(next.state);
}
