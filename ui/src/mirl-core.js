// The assistant's tool layer of the setlist app as the page's
// `DivadiMirlCore`: the tool table and checks, the read views, the two tool
// sets, the journal, the availability check, the server cards, the evening
// prompt, the Markdown model and the request context.
import { createAvailability } from './mirl/availability.js';
import { createEveningPrompt } from './mirl/evening.js';
import { createJournal } from './mirl/journal.js';
import { blocks, inline } from './mirl/markdown.js';
import { agenda, setlist, status } from './mirl/read-views.js';
import { context } from './mirl/request-context.js';
import { serverCard } from './mirl/server-card.js';
import { createSetlistTools, createWebSetlistTools } from './mirl/setlist-tools.js';
import { KIND, SMALL, UNAVAILABLE, validate } from './mirl/tool-rules.js';

window.DivadiMirlCore = Object.freeze({
  SMALL,
  KIND,
  UNAVAILABLE,
  validate,
  status,
  setlist,
  agenda,
  createSetlistTools,
  createWebSetlistTools,
  createJournal,
  createAvailability,
  serverCard,
  createEveningPrompt,
  inline,
  blocks,
  context,
});
