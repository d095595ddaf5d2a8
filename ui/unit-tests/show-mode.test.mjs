import assert from 'node:assert/strict';
import { test } from 'node:test';

import { ShowMode } from '../src/web/show-mode.js';
import { leadLost, positionBody, sameChoice, texts } from '../src/web/show-rules.js';

globalThis.window ??= new EventTarget();

const claim = (milliseconds, leader = 'me', choice = 'c1') => ({ version: 1, leader, milliseconds, counter: 0, choice });

// A storage of records, a library that keeps the newer claim, and a bridge
// that answers `show/mode` with a claim and logs every request.
function fixture({ features = ['show-mode-2'], onRequest } = {}) {
  const records = new Map();
  const storage = {
    get: async (key) => records.get(key) ?? null,
    update: async (key, change) => {
      const next = await change(records.get(key) ?? null);
      records.set(key, next);
      return next;
    },
  };
  const library = {
    state: async () => ({ current: 's1', active_set: null, current_index: 0 }),
    acceptLeadership: async (incoming) => {
      const kept = records.get('setlist')?.leadership;
      if (!kept || incoming.milliseconds > kept.milliseconds) records.set('setlist', { leadership: incoming });
      return records.get('setlist').leadership;
    },
  };
  const sent = [];
  const bridge = {
    ready: true,
    epoch: 'e1',
    target: { id: 'dev-1' },
    features,
    request: async (path, body) => {
      sent.push([path, body]);
      if (onRequest) return onRequest(path, body, bridge);
      return path === 'show/mode' && body.mode === 'lead' ? { leadership: claim(100) } : {};
    },
  };
  const notices = [];
  const show = new ShowMode(storage, bridge, library, (text) => notices.push(text));
  return { show, sent, notices, records, bridge };
}

test('taking the lead asks the bridge, keeps the claim and publishes the position', async () => {
  const { show, sent, notices, records } = fixture();
  await show.init();
  await show.choose('lead');
  assert.equal(show.leading, true);
  assert.deepEqual(records.get('web-follow'), { enabled: false, claim: claim(100), bridge: 'dev-1', generation: 0 });
  assert.deepEqual(sent, [
    ['show/mode', { mode: 'lead' }],
    ['show/position', { expected: claim(100), position: { current: 's1', set: null, index: 0 } }],
  ]);
  assert.deepEqual(notices, [texts.nowLeading]);
  // Giving the lead back names the claim it gives back.
  await show.choose('self');
  assert.deepEqual(sent.at(-1), ['show/mode', { mode: 'follow', expected: claim(100) }]);
  assert.equal(show.leading, false);
  assert.equal(show.following, false);
});

test('the lead is refused without a bridge that offers it, or when the bridge changed meanwhile', async () => {
  const old = fixture({ features: ['show-mode-1'] });
  await assert.rejects(old.show.choose('lead'), { message: texts.leadNeedsUpdate });
  assert.deepEqual(old.sent, []);
  const moved = fixture({
    onRequest: (path, body, bridge) => {
      bridge.epoch = 'e2';
      return { leadership: claim(100) };
    },
  });
  await assert.rejects(moved.show.choose('lead'), { message: texts.bridgeChanged });
  assert.equal(moved.show.leading, false);
  const { show } = fixture();
  await assert.rejects(show.choose('lead-all'), { message: texts.unknownMode });
  show.publishing = true;
  await assert.rejects(show.choose('follow'), { message: texts.choiceRunning });
});

test('a newer claim of another device turns a leader into a follower, told once', async () => {
  const { show, notices } = fixture();
  await show.init();
  await show.choose('lead');
  notices.length = 0;
  const other = claim(200, 'them', 'c2');
  await show.accept(other, { leadership: other, sharing: true, source: 'them' });
  await show.accept(other, { leadership: other, sharing: true, source: 'them' });
  assert.equal(show.leading, false);
  assert.equal(show.following, true);
  assert.deepEqual(notices, [texts.takenOver]);
});

test('a leader keeps the lead while the relay shares its own claim', () => {
  const own = claim(100);
  for (const [relay, lost] of [
    [null, false],
    [{ sharing: true, source: 'me' }, false],
    [{ sharing: false, source: 'me' }, true],
    [{ sharing: true, source: 'them' }, true],
  ]) {
    assert.equal(leadLost(own, own, relay), lost, JSON.stringify(relay));
  }
  assert.equal(leadLost(own, claim(100, 'me', 'c9'), null), true);
  assert.equal(sameChoice(own, { ...own }), true);
  assert.deepEqual(positionBody(own, {}), { expected: own, position: { current: null, set: null, index: null } });
});
