// The panel's dialog: opening it on the chat (bringing the conversation
// back), closing it (which takes open cards away) and switching to the
// troubleshooting card or the memory view.

import { messageOf } from '../lib/dom.js';
import { line } from './panel-view.js';
import { renderHelp, renderMemory } from './side-views.js';

// `panel`: {browser, state, view, availability, decisions, renderLog,
// mirlApi, openConversation, recover}.
export function createDialog(panel) {
  const { view, state } = panel;

  function showChat() {
    view.help.classList.add('hidden');
    view.memory.classList.add('hidden');
    view.chat.classList.remove('hidden');
  }

  function showOnly(part) {
    view.chat.classList.add('hidden');
    view.help.classList.toggle('hidden', part !== view.help);
    view.memory.classList.toggle('hidden', part !== view.memory);
  }

  async function open(withChat = true) {
    if (!view.dialog.open) view.dialog.showModal();
    panel.renderLog();
    if (!withChat) return;
    showChat();
    await panel.availability.refresh();
    if (panel.browser) {
      if (!state.conversation && state.usable) await panel.openConversation().catch((error) => line(view.log, messageOf(error), 'warning'));
      await panel.recover();
    } else if (!view.log.childElementCount) await panel.recover();
  }

  function close() {
    panel.decisions.cancelAll();
    if (view.dialog.open) view.dialog.close();
  }

  function showHelp() {
    renderHelp(view.help, window.DivadiMirlStoringskaart, showChat);
    if (!view.dialog.open) open(false);
    showOnly(view.help);
  }

  async function showMemory() {
    showOnly(view.memory);
    await renderMemory(view.memory, () => panel.mirlApi('GET', '/memory'), showChat);
  }

  return { open, close, showHelp, showMemory };
}
