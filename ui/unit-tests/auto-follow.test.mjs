import assert from 'node:assert/strict';
import { test } from 'node:test';

import { AutoFollow } from '../src/web/auto-follow.js';

const now = 1_900_000_000_000;
const id = (n) => `${String(n).padStart(8, '0')}-0000-4000-8000-000000000000`;
const endpoint = (n) => ({
  id: id(n), host: `${id(n)}.setlist.divadi.local`, port: 17770, root: 'ab'.repeat(32), namespace: 'band', service: 'setlist',
  local_http_port: 17775, lan_ipv4: [`192.168.1.${n}`], public_key_hash: 'cd'.repeat(32),
});
const ticket = {
  payload: JSON.stringify({ version: 1, service: 'setlist', writable: false, member: 'library', namespace: 'band', expires: now / 1000 + 3600 }),
  signature: 's', certificate: 'c', intermediate: 'i',
};

function fixture({ follow = true, reachable = () => false, devices = 2, last = null } = {}) {
  const records = new Map([
    ['web-password-setlist', { member: 'Anna', root: 'ab'.repeat(32), namespace: 'band', local_ticket: ticket, endpoints: Array.from({ length: devices }, (_, i) => endpoint(i + 1)) }],
    ['web-follow', { enabled: follow }],
  ]);
  if (last) records.set('web-local-setlist', { id: last });
  const session = new Map();
  const log = { probed: [], navigated: [], statuses: [] };
  const auto = new AutoFollow({
    storage: { get: async (key) => records.get(key) ?? null, update: async (key, change) => records.set(key, change(records.get(key))) },
    session: { getItem: (key) => session.get(key) ?? null, setItem: (key, value) => session.set(key, value) },
    navigate: (url) => log.navigated.push(url),
    probe: async (destination) => {
      log.probed.push(destination.url);
      return reachable(destination);
    },
    connected: () => false,
    visible: () => true,
    now: () => now,
    onStatus: (state) => log.statuses.push(state),
  });
  return { auto, log, records, session };
}

test('a reachable device is opened with the ticket, the one opened last tried first', async () => {
  const { auto, log, records } = fixture({ last: id(2), reachable: (d) => d.id === id(2) || d.id === id(1) });
  assert.equal(await auto.tick(), true);
  assert.equal(log.navigated.length, 1);
  assert.match(log.navigated[0], /^http:\/\/192\.168\.1\.2:17775\/#local=/);
  assert.deepEqual(records.get('web-local-setlist'), { id: id(2) });
  assert.deepEqual(log.statuses, ['searching', 'connecting']);
  // Moving: nothing more happens in this page.
  assert.equal(await auto.tick(), false);
});

test('one attempt per 30 s per tab; none while following is off', async () => {
  const first = fixture({ reachable: () => true });
  first.session.set('divadi-auto-follow-attempt', JSON.stringify({ at: now - 29_000, id: id(1) }));
  assert.equal(await first.auto.tick(), false);
  assert.deepEqual(first.log.probed, []);
  first.session.set('divadi-auto-follow-attempt', JSON.stringify({ at: now - 31_000, id: id(1) }));
  assert.equal(await first.auto.tick(), true);
  const self = fixture({ follow: false, reachable: () => true });
  assert.equal(await self.auto.tick(), false);
  assert.deepEqual(self.log.probed, []);
});

test('probes go four at a time, round the list', async () => {
  // Each device has an address and a host-name route: six destinations.
  const { auto, log } = fixture({ devices: 3 });
  const routes = () => log.probed.map((url) => new URL(url).hostname.replace(/-0000-4000-8000-000000000000\.setlist\.divadi\.local$/, ''));
  assert.equal(await auto.tick(), false);
  assert.deepEqual(routes(), ['192.168.1.1', '00000001', '192.168.1.2', '00000002']);
  assert.deepEqual(log.statuses, ['searching', 'offline']);
  log.probed.length = 0;
  await auto.tick();
  assert.deepEqual(routes(), ['192.168.1.3', '00000003', '192.168.1.1', '00000001']);
});
