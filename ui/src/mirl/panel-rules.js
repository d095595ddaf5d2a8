// What the assistant's panel makes of what reaches it: a stream event, the
// end of a turn, the tool calls of a round and their results, a proposal's
// card and when it no longer counts, a stored conversation and a change of
// bridge. No DOM: the controller carries the steps out on the page.

import { messageOf } from '../lib/dom.js';
import { invalidResult } from './tool-rules.js';

export const texts = Object.freeze({
  preparing: 'Mirl maakt het gesprek klaar…',
  notAvailable: 'Mirl is nu niet beschikbaar. De storingskaart werkt wel.',
  unreachable: 'Mirl is nu niet bereikbaar. Je gesprek en de storingskaart blijven beschikbaar.',
  thinking: 'Mirl denkt na…',
  stillThinking: 'Mirl denkt nog na…',
  action: 'Mirl bereidt een actie voor…',
  truncated: 'Het antwoord is afgekapt omdat het te lang werd.',
  ready: 'Klaar',
  readyAdmin: 'Klaar · Beheer',
  stopped: 'Gestopt. Mirl doet niets meer voor deze vraag.',
  done: 'Klaar.',
  again: ' Typ je vraag opnieuw; er start een nieuw gesprek.',
  notConfigured: 'Niet ingesteld',
  interrupted: 'Onderbroken',
  cut: 'De verbinding met Mirl werd onderbroken.',
  choice: 'Mirl wacht op jouw keuze.',
  ignored: (name) => 'Ongeldig voorstel van Mirl genegeerd (' + name + ').',
  leftScreen: 'Scherm verlaten; niets uitgevoerd.',
  cancelled: 'Geannuleerd door de gebruiker. Niets uitgevoerd.',
  routeCancelled: 'Brugverbinding gewijzigd. Niets uitgevoerd.',
  waitFirst: 'Wacht tot Mirl klaar is.',
  fresh: 'Nieuw gesprek. Mirl is er klaar voor.',
  noConversation: 'Er is geen bewaard gesprek.',
  wipeAsk: 'Dit gesprek nu wissen? Mirl onthoudt er dan niets van.',
  wiped: 'Gesprek gewist.',
  routeChanged: 'Verbinding gewijzigd. Vraag een nieuw voorstel.',
  bridgeCut: 'Brugverbinding onderbroken. Druk op OPNIEUW; niets wordt herhaald.',
  otherDevice: (name) => 'Nieuw gesprek via ' + (name || 'dit bandapparaat') + '.',
  earlierProposal: 'Mirl wacht nog op je keuze bij een eerder voorstel.',
  empty: '(leeg)',
});

const serverTools = ['read_my_availability', 'set_my_availability', 'create_help_request', 'read_admin_overview'];
const serverActions = ['set_my_availability', 'create_help_request'];
const finals = ['done', 'result', 'error', 'failed', 'fail'];
const resultMost = 32_000;
export const defaultRounds = 20;

export const proposalChoices = [['UITVOEREN', 'run'], ['ANNULEREN', 'cancel']];
export const brakeChoices = [['DOORGAAN', 'go'], ['STOPPEN', 'stop']];
export const wipeChoices = [['WISSEN', 'wipe'], ['BEWAREN', 'keep']];

// One event of a turn's stream: a `delta` for the answer's bubble, a
// `state`, a `notice` line or the turn's `final` event.
export function streamStep(message) {
  const data = message?.data ?? {};
  const event = message?.event;
  if (event === 'text' && typeof data.delta === 'string') return { delta: data.delta };
  if (event === 'status') return { state: data.phase === 'tool' ? texts.action : texts.thinking };
  if (event === 'notice' && data.text) return { notice: data.text };
  if (finals.includes(event)) return { final: { event: event === 'fail' ? 'failed' : event, data } };
  return {};
}

// A refused turn: the browser's bridge rejects a stream's "error" with its
// flags on the error.
export function failedTurn(error) {
  const data = { error: messageOf(error) };
  for (const flag of ['outdated', 'expired', 'not_configured']) if (error?.[flag]) data[flag] = true;
  return { event: data.outdated || data.expired || data.not_configured ? 'error' : 'failed', data };
}

// The browser's bridge answers a stream's "result" as the call's value; a
// stream that broke off without a final event counts as failed.
export function turnEnd(final, { browser, value }) {
  const ended = !final && browser && value !== undefined ? { event: 'result', data: value ?? {} } : final;
  return { event: ended?.event || 'failed', data: ended?.data || {} };
}

// What the end of a turn does to the panel, in order. `streamed`: whether
// the answer's bubble got text while streaming; a step `drop` removes the
// empty bubble, `calls` goes on with the tool calls.
export function outcomeSteps(event, data, { streamed, admin }) {
  if (event === 'done') {
    return [
      data.text ? { markdown: data.text } : streamed ? null : { drop: true },
      data.refusal ? { line: data.refusal.message, kind: 'warning' } : null,
      ...(data.error ? [{ hide: true }, { line: data.error, kind: 'warning' }] : []),
      data.truncated ? { line: texts.truncated } : null,
      { state: admin ? texts.readyAdmin : texts.ready },
      data.state === 'tools' && data.tool_calls?.length ? { calls: true } : null,
    ].filter(Boolean);
  }
  const drop = streamed ? [] : [{ drop: true }];
  if (event === 'result') return [...drop, { state: texts.ready }, { line: data.stopped ? texts.stopped : texts.done }];
  if (event === 'error' && (data.outdated || data.expired))
    return [...drop, { forget: true }, { line: (data.error || '') + texts.again, kind: 'warning' }, { restore: true }, { state: texts.ready }];
  if (event === 'error' && data.not_configured)
    return [...drop, { hide: true }, { line: data.error || '', kind: 'warning' }, { state: texts.notConfigured }];
  return [...drop, { hide: true }, { state: texts.interrupted }, { line: data.error || texts.cut, kind: 'warning', retry: true }];
}

export const brakeQuestion = (rounds) => ({ title: 'Mirl is al ' + (rounds || defaultRounds) + ' stappen bezig met deze vraag. Doorgaan?' });

const isServer = (call) => serverTools.includes(call.name) && call.executor === 'server';
export const isServerAction = (call) => serverActions.includes(call.name);
// The service's route of a server action: "help" or "agenda".
export const serverRoute = (call) => (call.name === 'create_help_request' ? 'help' : 'agenda');

// Where one call of a round goes: a `result` at once (with a `line` to
// show), a `confirm`ation card, or a `run` through the tool layer.
// `checks`: `validate(name, input)`, `unavailable(name)`, `local(name,
// input)` of the tool layer.
export function sortCall(call, { validate, unavailable, local }) {
  if (isServer(call)) {
    if (call.invalid) return { result: invalidResult(call.invalid) };
    if (isServerAction(call)) return { confirm: true };
    return { result: { content: '(server)' }, line: call.name === 'read_admin_overview' ? 'Mirl las de hulpvragen.' : 'Mirl las de bandagenda.' };
  }
  const problem = call.invalid || (unavailable(call.name) ? null : validate(call.name, call.input));
  if (problem) return { result: invalidResult(problem), line: texts.ignored(call.name) };
  if (local(call.name, call.input) === 'card') return { confirm: true };
  return { run: true };
}

const cutResult = (text) => (text.length > resultMost ? text.slice(0, resultMost) : text);

// The results sent back, in the order of the calls; a call without one
// counts as an empty error.
export function toolResults(calls, results) {
  return calls.map((call) => {
    const result = results.get(call.id) || { content: texts.empty, is_error: true };
    const content = cutResult(String(result.content ?? '')) || texts.empty;
    return result.is_error ? { tool_use_id: call.id, content, is_error: true } : { tool_use_id: call.id, content };
  });
}

export const failedRun = (error) => ({ content: 'Mislukt: ' + messageOf(error) + '. Niets herhaald.', is_error: true });
export const unconfirmed = (error) => ({ content: 'Uitkomst niet bevestigd: ' + messageOf(error), is_error: true });

// What a call that ran at once shows: its `line`, and for an action the
// `summary` that goes into the journal and onto its undo.
export function runReport(call, result, kind) {
  if (result.is_error) return { line: 'Niet uitgevoerd (' + call.name + '): ' + result.content };
  if (kind === 'read') return { line: 'Mirl las: ' + call.name.replace(/_/g, ' ') };
  const summary = result.summary || result.content.slice(0, 140);
  return { line: 'Mirl deed: ' + summary, summary };
}

export const asResult = (value) =>
  value && typeof value === 'object' && 'content' in value ? value : { content: typeof value === 'string' ? value : JSON.stringify(value) };

// A card counts only in the generation it was made in, while the page is
// seen and the app awake.
export const cardExpired = ({ made, now, hidden, asleep }) => made !== now || hidden || asleep;

// The user's answer to a proposal: "cancelled" (the card was taken away),
// "declined", or "run" (UITVOEREN, still in the card's generation).
export function answerOf(choice, sameGeneration) {
  if (choice?.cancelled) return 'cancelled';
  return choice === 'cancel' || !sameGeneration ? 'declined' : 'run';
}

// The journal's outcome and the line of a proposal that ran.
export function executed(result, uncertain) {
  const outcome = uncertain ? 'onbevestigd' : result.is_error ? 'mislukt' : 'uitgevoerd';
  return { outcome, line: (result.is_error ? 'Niet gelukt: ' : 'Uitgevoerd: ') + result.content };
}

// A stored conversation: its text blocks as bubbles, then what comes next:
// a `state`, the `pending` calls of an earlier round with its `brake`, or
// a `retry` of a turn that failed after the user's message.
export function recovered(found) {
  const messages = found?.messages || [];
  const bubbles = messages.flatMap((entry) =>
    (entry.blocks || []).filter((block) => block.type === 'text').map((block) => ({ mine: entry.role === 'user', text: block.text })),
  );
  const state = found?.conversation || {};
  if (state.state === 'running') return { bubbles, state: texts.stillThinking };
  if (state.state === 'tools' && state.pending?.length) {
    const last = messages[messages.length - 1];
    const pending = (last?.blocks || []).filter((block) => block.type === 'tool_use' && state.pending.includes(block.id));
    return { bubbles, pending, brake: state.brake };
  }
  if (state.state === 'idle' && state.last_error && messages.at(-1)?.role === 'user') return { bubbles, retry: true };
  return { bubbles, state: texts.ready };
}

// Whether a failed fetch of the stored conversation means it is gone.
export const conversationGone = (error, browser) =>
  messageOf(error).includes('bestaat niet') || (browser && Boolean(error?.expired || error?.outdated || error?.status === 404));

// A change of the browser's bridge: whether open work is `cut` (another
// route, or the assistant gone while waiting), and whether it now leads to
// `another` band device. `available()` is asked only when it matters.
export function bridgeChange({ before, route, identity, waiting, available }) {
  const another = identity !== null && before.identity !== null && identity !== before.identity;
  return { cut: route !== before.route || (waiting && !available()), another };
}

// What the open button's availability depends on; a change checks again.
export function checkInputs({ hidden, state, asleep, online, route }) {
  const { cloud, gateway } = state;
  return JSON.stringify([hidden, cloud?.configured, cloud?.enabled, cloud?.error, asleep, gateway?.enabled, online, gateway?.available, gateway?.revision, route]);
}

export const eveningMessage = ({ date, period }, present) =>
  'Ik ben op ' + date + ' (' + period + ') ' + (present ? 'wel' : 'niet') + ' aanwezig. Lees mijn beschikbaarheid en stel dit voor in de bandagenda.';
