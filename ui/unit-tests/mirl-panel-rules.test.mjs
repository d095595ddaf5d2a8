import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  answerOf,
  bridgeChange,
  cardExpired,
  failedTurn,
  outcomeSteps,
  recovered,
  sortCall,
  streamStep,
  texts,
  toolResults,
  turnEnd,
} from '../src/mirl/panel-rules.js';

test('stream events: text, state, notices and the final event', () => {
  const cases = [
    [{ event: 'text', data: { delta: 'Hal' } }, { delta: 'Hal' }],
    [{ event: 'text', data: { delta: '' } }, { delta: '' }],
    [{ event: 'text', data: { delta: 5 } }, {}],
    [{ event: 'status', data: { phase: 'tool' } }, { state: texts.action }],
    [{ event: 'status', data: {} }, { state: texts.thinking }],
    [{ event: 'notice', data: { text: 'Let op' } }, { notice: 'Let op' }],
    [{ event: 'notice', data: { text: '' } }, {}],
    [{ event: 'done', data: { text: 'x' } }, { final: { event: 'done', data: { text: 'x' } } }],
    [{ event: 'result' }, { final: { event: 'result', data: {} } }],
    [{ event: 'error', data: { expired: true } }, { final: { event: 'error', data: { expired: true } } }],
    [{ event: 'fail', data: { error: 'weg' } }, { final: { event: 'failed', data: { error: 'weg' } } }],
    [{ event: 'end' }, {}],
    [null, {}],
  ];
  for (const [message, step] of cases) assert.deepEqual(streamStep(message), step, JSON.stringify(message));
});

test('a stream that breaks off ends as failed; the browser answers a result as the value', () => {
  assert.deepEqual(turnEnd(null, { browser: false, value: { stopped: true } }), { event: 'failed', data: {} });
  assert.deepEqual(turnEnd(null, { browser: true, value: undefined }), { event: 'failed', data: {} });
  assert.deepEqual(turnEnd(null, { browser: true, value: null }), { event: 'result', data: {} });
  assert.deepEqual(turnEnd(null, { browser: true, value: { stopped: true } }), { event: 'result', data: { stopped: true } });
  const done = { event: 'done', data: { text: 'x' } };
  assert.deepEqual(turnEnd(done, { browser: true, value: {} }), done);
  const flagged = Object.assign(new Error('Gesprek verlopen'), { expired: true });
  assert.deepEqual(failedTurn(flagged), { event: 'error', data: { error: 'Gesprek verlopen', expired: true } });
  assert.deepEqual(failedTurn(new Error('Verbinding weg')), { event: 'failed', data: { error: 'Verbinding weg' } });
  assert.deepEqual(failedTurn('kapot'), { event: 'failed', data: { error: 'kapot' } });
});

test('the end of a turn, step by step', () => {
  const ready = { state: texts.ready };
  const cases = [
    ['done', { text: '**ja**' }, { streamed: true }, [{ markdown: '**ja**' }, ready]],
    ['done', {}, { streamed: false }, [{ drop: true }, ready]],
    ['done', {}, { streamed: true, admin: true }, [{ state: texts.readyAdmin }]],
    [
      'done',
      { refusal: { message: 'Nee.' }, error: 'Te druk', truncated: true },
      { streamed: true },
      [{ line: 'Nee.', kind: 'warning' }, { hide: true }, { line: 'Te druk', kind: 'warning' }, { line: texts.truncated }, ready],
    ],
    ['done', { state: 'tools', tool_calls: [{ id: 'a' }] }, { streamed: true }, [ready, { calls: true }]],
    ['done', { state: 'tools', tool_calls: [] }, { streamed: true }, [ready]],
    ['result', { stopped: true }, { streamed: true }, [ready, { line: texts.stopped }]],
    ['result', {}, { streamed: false }, [{ drop: true }, ready, { line: texts.done }]],
    [
      'error',
      { error: 'Verlopen.', outdated: true },
      { streamed: true },
      [{ forget: true }, { line: 'Verlopen.' + texts.again, kind: 'warning' }, { restore: true }, ready],
    ],
    ['error', { not_configured: true }, { streamed: true }, [{ hide: true }, { line: '', kind: 'warning' }, { state: texts.notConfigured }]],
    ['error', { error: 'Onbekend' }, { streamed: true }, [{ hide: true }, { state: texts.interrupted }, { line: 'Onbekend', kind: 'warning', retry: true }]],
    ['failed', {}, { streamed: false }, [{ drop: true }, { hide: true }, { state: texts.interrupted }, { line: texts.cut, kind: 'warning', retry: true }]],
  ];
  for (const [event, data, shown, steps] of cases) assert.deepEqual(outcomeSteps(event, data, shown), steps, event + ' ' + JSON.stringify(data));
});

test('the calls of a round: server reads, invalid input, cards and runs', () => {
  const checks = {
    validate: (name, input) => (input?.who === 'niemand' ? 'Onbekend lid: who' : null),
    unavailable: (name) => name === 'read_log',
    local: (name) => (name === 'follow_song' ? 'card' : 'run'),
  };
  const invalid = (problem) => ({ content: JSON.stringify({ INVALID_INPUT: problem }), is_error: true });
  const cases = [
    [{ name: 'read_my_availability', executor: 'server' }, { result: { content: '(server)' }, line: 'Mirl las de bandagenda.' }],
    [{ name: 'read_admin_overview', executor: 'server' }, { result: { content: '(server)' }, line: 'Mirl las de hulpvragen.' }],
    [{ name: 'create_help_request', executor: 'server' }, { confirm: true }],
    [{ name: 'set_my_availability', executor: 'server', invalid: 'Datum mist' }, { result: invalid('Datum mist') }],
    // A server tool the service did not claim is the tool layer's.
    [{ name: 'set_my_availability', input: {} }, { run: true }],
    [{ name: 'read_setlist', input: { who: 'niemand' } }, { result: invalid('Onbekend lid: who'), line: texts.ignored('read_setlist') }],
    [{ name: 'read_setlist', invalid: 'Te lang' }, { result: invalid('Te lang'), line: texts.ignored('read_setlist') }],
    [{ name: 'read_log', input: { who: 'niemand' } }, { run: true }],
    [{ name: 'follow_song', input: {} }, { confirm: true }],
    [{ name: 'read_setlist', input: {} }, { run: true }],
  ];
  for (const [call, place] of cases) assert.deepEqual(sortCall(call, checks), place, JSON.stringify(call));
});

test('results go back in the order of the calls, cut and never empty', () => {
  const calls = [{ id: 'a' }, { id: 'b' }, { id: 'c' }, { id: 'd' }];
  const results = new Map([
    ['c', { content: 'x'.repeat(32_001) }],
    ['a', { content: '', is_error: true }],
    ['d', { content: { no: 'text' } }],
  ]);
  assert.deepEqual(toolResults(calls, results), [
    { tool_use_id: 'a', content: texts.empty, is_error: true },
    { tool_use_id: 'b', content: texts.empty, is_error: true },
    { tool_use_id: 'c', content: 'x'.repeat(32_000) },
    { tool_use_id: 'd', content: '[object Object]' },
  ]);
});

test('cards count in their own generation only, on a page that is seen and awake', () => {
  const seen = { hidden: false, asleep: false };
  assert.equal(cardExpired({ made: 3, now: 3, ...seen }), false);
  for (const change of [{ now: 4 }, { hidden: true }, { asleep: true }]) assert.equal(cardExpired({ made: 3, now: 3, ...seen, ...change }), true);
  const answers = [
    ['run', true, 'run'],
    ['run', false, 'declined'],
    ['cancel', true, 'declined'],
    [{ cancelled: texts.routeCancelled }, true, 'cancelled'],
  ];
  for (const [choice, same, answer] of answers) assert.equal(answerOf(choice, same), answer);
});

test('a stored conversation comes back with its texts and what it waited for', () => {
  const blocks = [
    { type: 'text', text: 'Hallo' },
    { type: 'tool_use', id: 't1', name: 'follow_song' },
    { type: 'tool_use', id: 't2', name: 'read_setlist' },
  ];
  const messages = [{ role: 'user', blocks: [{ type: 'text', text: 'Vraag' }] }, { role: 'assistant', blocks }];
  const bubbles = [
    { mine: true, text: 'Vraag' },
    { mine: false, text: 'Hallo' },
  ];
  const pending = recovered({ messages, conversation: { state: 'tools', pending: ['t1'], brake: true } });
  assert.deepEqual(pending, { bubbles, pending: [blocks[1]], brake: true });
  assert.deepEqual(recovered({ messages, conversation: { state: 'running' } }), { bubbles, state: texts.stillThinking });
  assert.deepEqual(recovered({ messages, conversation: { state: 'tools', pending: [] } }), { bubbles, state: texts.ready });
  const asked = messages.slice(0, 1);
  assert.deepEqual(recovered({ messages: asked, conversation: { state: 'idle', last_error: 'x' } }).retry, true);
  assert.equal(recovered({ messages, conversation: { state: 'idle', last_error: 'x' } }).retry, undefined);
  assert.deepEqual(recovered(null), { bubbles: [], state: texts.ready });
});

test('a change of bridge cuts open work on another route, or when the assistant left while waiting', () => {
  const before = { route: 'lan', identity: 'A' };
  const asked = [];
  const available = (answer) => () => (asked.push(answer), answer);
  const cases = [
    [{ route: 'lan', identity: 'A', waiting: true, available: available(true) }, { cut: false, another: false }],
    [{ route: 'lan', identity: 'A', waiting: true, available: available(false) }, { cut: true, another: false }],
    [{ route: 'relay', identity: 'B', waiting: false, available: available(true) }, { cut: true, another: true }],
    [{ route: 'relay', identity: null, waiting: false, available: available(true) }, { cut: true, another: false }],
    [{ route: 'lan', identity: 'B', waiting: false, available: available(true) }, { cut: false, another: true }],
  ];
  for (const [now, change] of cases) assert.deepEqual(bridgeChange({ before, ...now }), change, JSON.stringify(now));
  assert.deepEqual(asked, [true, false]);
});
