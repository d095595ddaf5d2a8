// One round of tool calls the assistant asked for: reads run at once,
// actions wait for their cards one after the other, and every call's result
// goes back in one turn. A long question first asks whether to go on.

import { messageOf } from '../lib/dom.js';
import { line } from './panel-view.js';
import { brakeChoices, brakeQuestion, failedRun, runReport, sortCall, texts, toolResults } from './panel-rules.js';
import { createProposals } from './proposals.js';

// `panel`: {state, view, tools, checks, core, note, decisions, setState,
// turn}, plus what the proposals need.
export function createToolRound(panel) {
  const { view, tools, core, note } = panel;
  const { propose } = createProposals(panel);

  function undoOnce(undo, summary) {
    let used = false;
    return async () => {
      if (used) return;
      used = true;
      try {
        await tools.run({ id: 'undo', name: undo.name, input: undo.input });
        line(view.log, 'Teruggezet: ' + summary);
      } catch (error) {
        line(view.log, 'Terugzetten mislukt: ' + messageOf(error));
      }
    };
  }

  function describe(call, result) {
    const report = runReport(call, result, core.KIND[call.name]);
    if (report.summary === undefined) return line(view.log, report.line);
    note({ tool: call.name, input: call.input, outcome: 'uitgevoerd', detail: report.summary });
    const buttons = result.undo ? [['TERUGZETTEN', undoOnce(result.undo, report.summary)]] : [];
    return line(view.log, report.line, 'muted', buttons);
  }

  // A result that cannot be described counts as failed, as a run that threw.
  async function runNow(call) {
    try {
      const result = await tools.run(call);
      describe(call, result);
      return result;
    } catch (error) {
      const result = failedRun(error);
      describe(call, result);
      return result;
    }
  }

  // Runs or queues each call in order; answers the confirmations left.
  async function sort(calls, results) {
    const confirmations = [];
    for (const call of calls) {
      const place = sortCall(call, panel.checks);
      if (place.result) results.set(call.id, place.result);
      if (place.line) line(view.log, place.line);
      if (place.confirm) confirmations.push(call);
      if (place.run) results.set(call.id, await runNow(call));
    }
    return confirmations;
  }

  async function handleCalls(data) {
    panel.state.waiting = true;
    let more = {};
    if (data.brake) {
      const choice = await panel.decisions.decide(brakeQuestion(data.rounds), brakeChoices);
      if (choice !== 'go') return panel.turn({ stop: true });
      more = { continue: true };
    }
    const calls = data.tool_calls || [];
    const results = new Map();
    const confirmations = await sort(calls, results);
    if (confirmations.length) panel.setState(texts.choice);
    for (const call of confirmations) results.set(call.id, await propose(call));
    return panel.turn({ tool_results: toolResults(calls, results), ...more });
  }

  return { handleCalls };
}
