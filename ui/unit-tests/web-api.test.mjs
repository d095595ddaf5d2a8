import assert from 'node:assert/strict';
import { test } from 'node:test';

import { WebApi, texts } from '../src/web/web-api.js';

function fixture({ live = false, leading = false, features = [], writable = true } = {}) {
  const log = { library: [], bridge: [], published: [], wakes: 0 };
  const library = {
    request: async (path, body) => {
      log.library.push([path, body]);
      if (path === 'song/nope') throw new Error('Onbekende zezododaactie');
      return path === 'state' ? { songs: [] } : { state: { songs: [{ id: 'a' }] } };
    },
    state: async () => ({ songs: [] }),
    digest: async () => 'd1',
  };
  const bridge = { ready: true, features, writable, request: async (path, body) => (log.bridge.push([path, body]), { ok: 1 }) };
  const showMode = {
    busy: false, publishing: false, epoch: 0, leading, following: !leading,
    preference: leading ? { claim: { choice: 'c' } } : null,
    publish: async (value) => log.published.push(value),
  };
  const api = new WebApi({ library, bridge, showMode, exchange: { live }, wake: () => (log.wakes += 1) });
  return { api, log, showMode };
}

test('only show_api reaches the page', async () => {
  const { api } = fixture();
  await assert.rejects(api.invoke('onboarding_api', { path: 'x' }), { message: texts.unknownCommand });
  assert.deepEqual(await api.invoke('show_api', { path: 'peer/access' }), { granted: true });
});

test('song choices are refused while following is live or a choice is on its way', async () => {
  const following = fixture({ live: true });
  await assert.rejects(following.api.api('song/select', { id: 'a' }), { message: texts.followsBand });
  assert.deepEqual(following.log.library, []);
  const busy = fixture();
  busy.showMode.publishing = true;
  await assert.rejects(busy.api.api('set/select', { id: 's' }), { message: texts.choiceRunning });
  // A leader runs the choice, publishes it and is free for the next one.
  const leader = fixture({ leading: true });
  const result = await leader.api.api('song/step', { direction: 1 });
  assert.equal(leader.log.published.length, 1);
  assert.equal(leader.showMode.publishing, false);
  assert.equal(leader.showMode.epoch, 1);
  assert.deepEqual(result.state.network, { digest: 'd1', following_live: false, private_browse: false });
  assert.equal(result.state.mixlane_link, false);
  assert.equal(leader.log.wakes, 1);
});

test('USB samples over this bridge need the update, then the lead', async () => {
  const old = fixture();
  await assert.rejects(old.api.api('output/samples_play', {}), { message: texts.samplesNeedUpdate });
  const follower = fixture({ features: ['usb-samples-1'] });
  await assert.rejects(follower.api.api('output/samples_play', {}), { message: texts.samplesLeaderOnly });
  assert.deepEqual(await follower.api.api('output/samples_status', { a: 1 }), { ok: 1 });
  assert.deepEqual(follower.log.bridge, [['output/samples_status', { a: 1, expected: null }]]);
  const leader = fixture({ features: ['usb-samples-1'], leading: true });
  await leader.api.api('output/samples_play', {});
  assert.deepEqual(leader.log.bridge, [['output/samples_play', { expected: { choice: 'c' } }]]);
});

test('other paths run in the core and keep its message', async () => {
  const { api, log } = fixture();
  await assert.rejects(api.api('song/nope', {}), { message: 'Onbekende zezododaactie' });
  await assert.rejects(api.api('link/set', {}), { message: texts.mixerApp });
  await assert.rejects(api.api('agenda/refresh', {}), { message: texts.agendaNeedsLogin });
  const state = await api.api('state', {});
  assert.deepEqual(state.network, { digest: 'd1', following_live: false, private_browse: false });
  assert.deepEqual(state.cloud, { configured: false });
  assert.equal(log.wakes, 0);
  await api.api('song/edit', { song: { id: 'a' } });
  assert.equal(log.wakes, 1);
  assert.deepEqual(log.library.at(-1), ['song/edit', { song: { id: 'a' } }]);
});
