// An action the assistant proposes: its card (the tool layer's, or the
// service's with a ticket), the user's choice, and the action run once on
// UITVOEREN. Every outcome goes into the journal.

import { messageOf } from '../lib/dom.js';
import { line } from './panel-view.js';
import { answerOf, asResult, cardExpired, executed, failedRun, isServerAction, proposalChoices, serverRoute, texts, unconfirmed } from './panel-rules.js';

// `panel`: {state, view, tools, core, mirlApi, note, decisions, asleep}.
export function createProposals(panel) {
  const { state, view, tools, core, note, decisions } = panel;
  const conversationPath = (call, step) => '/conversations/' + state.conversation + '/' + serverRoute(call) + '/' + step;

  async function cardOf(call) {
    if (!isServerAction(call)) return tools.card(call);
    return core.serverCard(await panel.mirlApi('POST', conversationPath(call, 'prepare'), { tool_use_id: call.id }));
  }

  async function execute(call, shape) {
    if (isServerAction(call)) {
      try {
        return { result: await panel.mirlApi('POST', conversationPath(call, 'execute'), { ticket: shape.ticket }), server: true };
      } catch (error) {
        return { result: unconfirmed(error), uncertain: true };
      }
    }
    try {
      return { result: await tools.confirm(call) };
    } catch (error) {
      return { result: failedRun(error) };
    }
  }

  const journal = (call, outcome, detail) => note({ tool: call.name, input: call.input, outcome, detail });

  async function run(call, shape) {
    const { result: raw, uncertain } = await execute(call, shape);
    const result = asResult(raw);
    const done = executed(result, uncertain);
    journal(call, done.outcome, result.summary || shape.title);
    line(view.log, done.line);
    return result;
  }

  // Answers the call's result.
  async function propose(call) {
    const made = state.generation;
    let shape;
    try {
      shape = await cardOf(call);
    } catch (error) {
      return { content: messageOf(error), is_error: true };
    }
    if (shape.already_done) {
      journal(call, 'al uitgevoerd', shape.summary);
      line(view.log, shape.content);
      return { content: shape.content };
    }
    if (cardExpired({ made, now: state.generation, hidden: document.hidden, asleep: panel.asleep() })) return { content: texts.leftScreen, is_error: true };
    const choice = await decisions.decide({ ...shape, title: 'Mirl stelt voor: ' + shape.title }, proposalChoices);
    const answer = answerOf(choice, made === state.generation);
    if (answer === 'cancelled') return { content: choice.cancelled, is_error: true };
    if (answer === 'declined') {
      journal(call, 'geannuleerd', shape.title);
      line(view.log, 'Geannuleerd: ' + shape.title);
      return { content: texts.cancelled, is_error: true };
    }
    return run(call, shape);
  }

  return { propose };
}
