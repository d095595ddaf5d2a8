import assert from 'node:assert/strict';
import { test } from 'node:test';

import { createJournal, journalKey } from '../src/mirl/journal.js';
import { invalidCard, serverCard } from '../src/mirl/server-card.js';

const ticket = '0b7e3c1a-5d2f-4e8b-9a61-2f4c8d9e0a13';

test('server cards: an action done, or a ticket with its texts cut or refused', () => {
  assert.deepEqual(serverCard({ already_done: true, content: 'Staat er al.' }), {
    already_done: true,
    content: 'Staat er al.',
    summary: 'Bandagenda: al uitgevoerd',
  });
  const card = serverCard({ ticket, title: 'é'.repeat(200), lines: ['a'], reason: 'r'.repeat(400), extra: 1 });
  assert.equal(card.title, 'é'.repeat(160));
  assert.equal(card.reason.length, 300);
  assert.deepEqual([card.lines, card.warnings], [['a'], []]);
  const refused = [
    null,
    [],
    { already_done: true, content: 'x'.repeat(8001) },
    { already_done: true, content: 'x', summary: 'x'.repeat(201) },
    { ticket: ticket.slice(1), title: 't' },
    { ticket: ticket.replace('0', 'g'), title: 't' },
    { ticket, title: 5 },
    { ticket, title: 't', lines: Array(31).fill('a') },
    { ticket, title: 't', warnings: ['x'.repeat(301)] },
    { ticket, title: 't', lines: 'a' },
  ];
  for (const value of refused) assert.throws(() => serverCard(value), { message: invalidCard }, JSON.stringify(value));
});

test('the journal keeps the latest 200 entries and survives damage', () => {
  const kept = new Map();
  const storage = { getItem: (k) => kept.get(k) ?? null, setItem: (k, v) => kept.set(k, v) };
  const journal = createJournal(storage, () => new Date(Date.UTC(2026, 0, 2, 3, 4, 5)));
  for (let n = 0; n < 205; n += 1) journal.add({ tool: 'sync_now', outcome: 'uitgevoerd', detail: String(n) });
  const entries = journal.list();
  assert.equal(entries.length, 200);
  assert.deepEqual(entries[0], {
    at: '2026-01-02T03:04:05.000Z',
    conversation: null,
    tool: 'sync_now',
    input: null,
    outcome: 'uitgevoerd',
    detail: '5',
  });
  kept.set(journalKey, '{kapot');
  assert.deepEqual(journal.list(), []);
  const full = createJournal({ getItem: () => null, setItem: () => { throw new Error('vol'); } });
  assert.doesNotThrow(() => full.add({ tool: 'sync_now', outcome: 'uitgevoerd' }));
});
