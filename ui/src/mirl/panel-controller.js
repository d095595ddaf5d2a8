// Joins the assistant panel's rules and view to its command bridge: the
// panel's state, the availability check that shows the open button, the
// evening question, the conversation with its turns and tool rounds, and
// the page events. Answers {dialog, send, recover, render}.

import { createConversation } from './conversation.js';
import { createDecisions } from './decisions.js';
import { createDialog } from './panel-dialog.js';
import { listen } from './panel-events.js';
import { eveningMessage, texts } from './panel-rules.js';
import { createRoutes } from './panel-routes.js';
import { panelTools } from './panel-tools.js';
import { conversationKey } from './panel-transport.js';
import { buildPanel, eveningBox, line, renderJournal } from './panel-view.js';
import { recover } from './recovery.js';
import { createToolRound } from './tool-round.js';
import { createTurns } from './turns.js';

function panelState(road) {
  const browser = road.browser;
  const key = conversationKey(browser);
  const state = { conversation: localStorage.getItem(key), waiting: false, status: null, lastMessage: '', usable: false, generation: 0, route: browser ? road.web.route() : null, identity: browser ? road.web.identity() : null };
  const remember = (id) => {
    state.conversation = id;
    if (id) localStorage.setItem(key, id);
    else localStorage.removeItem(key);
  };
  return { state, remember };
}

// The open button shows exactly while the last check found the assistant
// ready; the evening question waits for the first such answer.
function watchAvailability(panel) {
  const { road, state, view, env } = panel;
  const allowed = () => !document.hidden && !env.asleep() && (road.browser ? road.web.available() : navigator.onLine || panel.read()?.gateway?.available === true);
  return panel.core.createAvailability({
    check: () => panel.mirlApi('GET', ''),
    allowed,
    change({ usable, status }) {
      const was = state.usable;
      state.usable = usable;
      if (status) state.status = status;
      view.openButton.classList.toggle('hidden', !usable);
      if (was && !usable && view.dialog.open && !state.waiting) line(view.log, texts.unreachable);
      if (usable) panel.evening.start();
    },
  });
}

// The evening question, asked once per page while nothing else goes on.
function eveningPrompt(panel) {
  const { road, state, view } = panel;
  return panel.core.createEveningPrompt({
    canAsk: () => state.usable && !state.waiting && !view.dialog.open && !document.hidden && !panel.env.asleep(),
    async ask() {
      if (!road.browser) return panel.mirlApi('POST', '/evening', {});
      if (!state.conversation) await panel.conversation.open();
      return panel.mirlApi('POST', '/conversations/' + state.conversation + '/evening', {});
    },
    show: (question) =>
      eveningBox(question, async (present) => {
        await panel.dialog.open();
        panel.conversation.send(eveningMessage(question, present));
      }),
  });
}

// `road`: the command bridge; `core`: the page's `DivadiMirlCore`.
export function createPanelController({ road, core, read, api, action, workspaces, adapter }) {
  const view = buildPanel({ desktop: !road.browser });
  const journal = core.createJournal(window.localStorage);
  const version = document.querySelector('meta[name="divadi-version"]')?.content || '';
  const panel = { road, core, read, view, version, browser: road.browser, ...panelState(road) };
  panel.mirlApi = (method, path, body) => road.invoke('mirl_api', { method, path, body });
  panel.setState = (text) => (view.state.textContent = text);
  panel.renderLog = () => renderJournal(view.journal, journal.list());
  panel.note = (entry) => {
    journal.add({ conversation: panel.state.conversation, ...entry });
    panel.renderLog();
  };
  panel.asleep = () => panel.env.asleep();
  panel.decisions = createDecisions(panel.state, view.cards);
  panel.dialog = createDialog(panel);
  const views = { help: panel.dialog.showHelp, memory: panel.dialog.showMemory };
  Object.assign(panel, panelTools({ road, core, read, api, action, workspaces, adapter, version, views, close: panel.dialog.close }));
  panel.state.crossIdentity = panel.cross?.identity() ?? null;
  panel.evening = eveningPrompt(panel);
  panel.availability = watchAvailability(panel);
  panel.hideAvailability = () => panel.availability.hide();
  const conversation = createConversation(panel);
  Object.assign(panel, { conversation, openConversation: conversation.open, reset: conversation.reset, showHelp: panel.dialog.showHelp });
  panel.recover = () => recover(panel);
  panel.turn = createTurns(panel).turn;
  panel.handleCalls = createToolRound(panel).handleCalls;
  panel.routes = createRoutes(panel);
  listen(panel);
  panel.routes.render();
  return { dialog: view.dialog, send: conversation.send, recover: panel.recover, render: panel.routes.render };
}
