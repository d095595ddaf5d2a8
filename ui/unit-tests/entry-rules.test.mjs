import assert from 'node:assert/strict';
import { test } from 'node:test';

import { bannerText, deviceInfo, mirlRoute, mirlUnavailable, pendingPairing } from '../src/web/entry-rules.js';

test('what this browser calls its device', () => {
  for (const [input, name, platform] of [
    [{ userAgent: 'Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X)' }, 'Mijn iPad', 'iPad'],
    [{ userAgent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15)', platform: 'MacIntel', maxTouchPoints: 5 }, 'Mijn iPad', 'iPad'],
    [{ userAgent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15)', platform: 'MacIntel', maxTouchPoints: 0 }, 'Mijn Mac', 'Mac'],
    [{ userAgent: 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)' }, 'Mijn iPhone', 'iPhone'],
    [{ userAgent: 'Mozilla/5.0 (X11; Linux x86_64)', platform: 'Linux x86_64' }, 'Mijn webapp', 'Web'],
  ]) {
    assert.deepEqual(deviceInfo(input), { name, platform, model: '' }, input.userAgent);
  }
});

test('assistant web requests map to their bridge routes, nothing else passes', () => {
  const id = '6a3f1c52-2b1e-4c7e-9b8a-1f2e3d4c5b6a';
  for (const [method, path, route] of [
    ['GET', '', 'mirl/status'],
    ['POST', '/conversations', 'mirl/open'],
    ['GET', `/conversations/${id}`, 'mirl/view'],
    ['DELETE', `/conversations/${id}`, 'mirl/forget'],
    ['POST', `/conversations/${id}/agenda/execute`, 'mirl/agenda-execute'],
    ['POST', `/conversations/${id}/help/prepare`, 'mirl/help-prepare'],
    ['POST', `/conversations/${id}/evening`, 'mirl/evening'],
  ]) {
    assert.equal(mirlRoute(method, path), route, `${method} ${path}`);
  }
  for (const [method, path] of [
    ['POST', ''],
    ['GET', `/conversations/${id.toUpperCase()}`],
    ['GET', `/conversations/${id}x`],
    ['GET', '/conversations/../../admin'],
    ['PUT', `/conversations/${id}`],
    ['POST', `/conversations/${id}/evening/`],
  ]) {
    assert.throws(() => mirlRoute(method, path), { message: mirlUnavailable }, `${method} ${path}`);
  }
});

test('the band banner says the first thing that holds', () => {
  const base = { live: false, sourceName: 'Drums', leading: false, following: true, ready: false, busy: false, cloudConfigured: false, target: null };
  for (const [change, text] of [
    [{ live: true, leading: true, ready: true }, 'Volgt Drums'],
    [{ leading: true, following: false, ready: true }, 'Jij kiest · de band volgt jou'],
    [{ following: false }, 'Zelf bedienen · alleen op dit toestel'],
    [{ ready: true }, 'Volgen · wacht op een leider'],
    [{ busy: true }, 'Lokale brug zoeken…'],
    [{ cloudConfigured: true }, 'Online bibliotheek · thuis zelf kiezen'],
    [{ cloudConfigured: true, target: { id: 'x' } }, 'Zelf kiezen · lokale brug offline'],
    [{}, 'Zelf kiezen · lokale brug offline'],
  ]) {
    assert.equal(bannerText({ ...base, ...change }), text, JSON.stringify(change));
  }
});

test('an invitation is kept ten minutes at most, and never past its code', () => {
  const now = 1_900_000_000_000;
  assert.equal(pendingPairing('d', { expires: now / 1000 + 3600 }, now).expires, now + 600_000);
  assert.equal(pendingPairing('d', { expires: now / 1000 + 60 }, now).expires, now + 60_000);
});
