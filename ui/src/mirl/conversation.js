// The panel's one conversation per device: opening it, sending a question,
// starting afresh and wiping it at the service.

import { messageOf } from '../lib/dom.js';
import { bubble, line, texts as viewTexts } from './panel-view.js';
import { texts, wipeChoices } from './panel-rules.js';

// The screen the question was asked on, for the assistant's context.
function screen() {
  const lyrics = document.getElementById('lyricsPanel');
  if (lyrics && !lyrics.classList.contains('hidden')) return 'songtekst';
  const management = document.getElementById('panel');
  if (management && !management.classList.contains('hidden'))
    return 'beheer: ' + (document.getElementById('workspaceTitle')?.textContent || '');
  return 'hoofdscherm';
}

// `panel`: {browser, core, version, state, view, availability, mirlApi,
// setState, remember, hideAvailability, decisions, turn}.
export function createConversation(panel) {
  const { browser, state, view } = panel;
  const path = () => '/conversations/' + state.conversation;

  async function open() {
    const opened = await panel.mirlApi('POST', '/conversations', {});
    panel.remember(opened.id);
  }

  // Puts the question back when the assistant turns out not to be ready.
  function notReady(mine, message) {
    mine.node.remove();
    view.input.value = message;
    if (state.status) line(view.log, texts.notAvailable);
    panel.setState('');
    state.waiting = false;
  }

  async function send(text) {
    const message = String(text || '').trim();
    if (state.waiting || !message) return;
    state.waiting = true;
    view.input.value = '';
    state.lastMessage = message;
    const mine = bubble(view.log, viewTexts.you, message);
    panel.setState(texts.preparing);
    if (state.status?.ready !== true) await panel.availability.refresh();
    if (state.status?.ready !== true || !state.usable) return notReady(mine, message);
    if (browser || !state.conversation) {
      try {
        await open();
      } catch (error) {
        panel.hideAvailability();
        line(view.log, messageOf(error), 'warning');
        state.waiting = false;
        return;
      }
    }
    await panel.turn({ message, context: panel.core.context({ browser, version: panel.version, screen: screen() }) });
  }

  function reset(text) {
    panel.decisions.cancelAll();
    panel.remember(null);
    view.log.replaceChildren();
    line(view.log, text);
    panel.setState(texts.ready);
  }

  // Answers whether the conversation is gone at the service; a failure is
  // shown and keeps it.
  async function remove() {
    try {
      await panel.mirlApi('DELETE', path());
      return true;
    } catch (error) {
      line(view.log, messageOf(error), 'warning');
      return false;
    }
  }

  async function fresh() {
    if (state.waiting) return line(view.log, texts.waitFirst);
    if (browser && state.conversation && !(await remove())) return undefined;
    return reset(texts.fresh);
  }

  async function wipe() {
    if (!state.conversation) return line(view.log, texts.noConversation);
    const choice = await panel.decisions.decide({ title: texts.wipeAsk }, wipeChoices);
    if (choice !== 'wipe' || !(await remove())) return undefined;
    return reset(texts.wiped);
  }

  return { open, send, reset, fresh, wipe };
}
