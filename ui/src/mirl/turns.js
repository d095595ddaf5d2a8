// One turn of the conversation: the answer streams into one bubble, the
// first final event decides how the turn ends. A turn of an older
// generation (the panel was reset or the route changed meanwhile) leaves
// the panel alone.

import { bubble, line, renderMarkdown, texts as viewTexts } from './panel-view.js';
import { failedTurn, outcomeSteps, streamStep, texts, turnEnd } from './panel-rules.js';

// `panel`: {road, state, view, setState, remember, hideAvailability,
// handleCalls, recover, showHelp}.
export function createTurns(panel) {
  const { road, state, view } = panel;

  function apply(step, shown) {
    if (step.markdown) renderMarkdown(shown.body, step.markdown);
    if (step.drop) shown.node.remove();
    if (step.hide) panel.hideAvailability();
    if (step.forget) panel.remember(null);
    if (step.restore) view.input.value = state.lastMessage;
    if (step.state !== undefined) panel.setState(step.state);
    if (step.line !== undefined) line(view.log, step.line, step.kind, step.retry ? [['OPNIEUW', () => panel.recover()], ['STORINGSKAART', panel.showHelp]] : []);
  }

  function outcome({ event, data }, shown) {
    const steps = outcomeSteps(event, data, { streamed: Boolean(shown.body.textContent), admin: state.status?.role === 'beheer' });
    for (const step of steps) {
      if (step.calls) return panel.handleCalls(data);
      apply(step, shown);
    }
    return null;
  }

  // Collects the stream into `shown` until its final event.
  function listen(generation, shown, ended) {
    return road.channel((message) => {
      if (generation !== state.generation || ended.final) return;
      const step = streamStep(message);
      if (step.delta !== undefined) shown.body.append(document.createTextNode(step.delta));
      else if (step.state) panel.setState(step.state);
      else if (step.notice) line(view.log, step.notice);
      else if (step.final) ended.final = step.final;
    });
  }

  async function turn(body) {
    const generation = state.generation;
    state.waiting = true;
    panel.setState(texts.thinking);
    const shown = bubble(view.log, viewTexts.mirl);
    const ended = { final: null };
    const onEvent = listen(generation, shown, ended);
    let value;
    try {
      value = await road.invoke('mirl_turn', { conversation: state.conversation, body, onEvent });
    } catch (error) {
      ended.final = ended.final || failedTurn(error);
    }
    if (generation !== state.generation) return;
    try {
      await outcome(turnEnd(ended.final, { browser: road.browser, value }), shown);
    } finally {
      if (generation === state.generation) state.waiting = false;
    }
  }

  return { turn };
}
