// The activity watch in Chromium on a made-up page, with a fake native side
// and a mocked clock.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser } from './support/browser.mjs';
import { fixturePage, origin, serveFixtures } from './support/fixture-site.mjs';
import { pauseAhead } from './support/shell.mjs';

const loadedAt = Date.parse('2026-03-02T20:00:00Z');
const sixHours = 6 * 60 * 60 * 1000;

let browser;

before(async () => {
  browser = await launchBrowser();
  const body = '<button id="target" type="button">Knop</button>';
  await serveFixtures(browser.context, { '/activity.html': fixturePage({ scripts: ['activity.js'], body }) });
});

after(() => browser?.close());

// A fresh page on a paused clock, with a fake native side on `window.native`
// (calls, the epoch and sleep flag it reports, how touches fail) and the
// watch's events and Android host calls recorded.
async function openWatch(t) {
  const page = await browser.newPage(t);
  await page.clock.install({ time: loadedAt });
  await page.goto(`${origin}/activity.html`);
  await pauseAhead(page);
  await page.evaluate(() => {
    const native = { calls: [], epoch: 1, sleeping: false, failTouch: null, holdTouch: false, events: [], idle: [], holdStatus: false };
    native.command = (path) => {
      native.calls.push({ path, at: Date.now() });
      if (path === 'activity/touch') {
        if (native.failTouch === 'throw') throw new Error('kapot');
        if (native.failTouch === 'reject') return Promise.reject(new Error('Geen verbinding met de app'));
        if (!native.holdTouch) return Promise.resolve({ epoch: native.epoch });
        return new Promise((resolve) => {
          native.releaseTouch = () => resolve({ epoch: native.epoch });
        });
      }
      const reply = () => ({ sleeping: native.sleeping });
      if (!native.holdStatus) return Promise.resolve(reply());
      return new Promise((resolve) => {
        native.release = () => resolve(reply());
      });
    };
    addEventListener('divadi-idle', () => native.events.push('idle'));
    addEventListener('divadi-wake', () => native.events.push('wake'));
    window.DivadiSetlistAndroid = { setIdle: (flag) => native.idle.push(flag) };
    window.native = native;
  });
  return { page };
}

const started = (page) => page.evaluate(() => window.DivadiActivity.start(window.native.command));
const watchState = (page) =>
  page.evaluate(() => ({
    sleeping: window.DivadiActivity.sleeping,
    epoch: window.DivadiActivity.epoch,
    idleClass: document.body.classList.contains('app-idle'),
    events: window.native.events,
    idle: window.native.idle,
  }));
const touchTimes = (page) =>
  page.evaluate(() => window.native.calls.filter((call) => call.path === 'activity/touch').map((call) => call.at));

// Input every second: the start touch, then one touch per 15 s (the last
// one trailing after the input stopped), and nothing once input has ended.
test('touches are sent at most once per 15 seconds, with a trailing touch', async (t) => {
  const { page } = await openWatch(t);
  await started(page);
  for (let second = 0; second < 40; second += 1) {
    await page.mouse.click(5, 5);
    await page.clock.runFor(1000);
  }
  await page.clock.runFor(60_000);
  const times = await touchTimes(page);
  const first = times[0];
  assert.deepEqual(
    times.map((at) => at - first),
    [0, 15_000, 30_000, 45_000],
  );
});

// Input that is not trusted (made by a script) does not count.
test('script-made events are not counted as input', async (t) => {
  const { page } = await openWatch(t);
  await started(page);
  await page.clock.runFor(16_000);
  await page.evaluate(() => document.getElementById('target').dispatchEvent(new Event('pointerdown', { bubbles: true })));
  await page.clock.runFor(16_000);
  assert.equal((await touchTimes(page)).length, 1);
});

// A native epoch that moved since the last touch ends every request of the
// old epoch: sleep and wake at once. An unchanged or unreadable epoch does
// nothing.
test('a changed native epoch makes the watch sleep and wake at once', async (t) => {
  const { page } = await openWatch(t);
  await started(page);
  const cases = [
    { native: 1, epoch: 0 },
    { native: 2, epoch: 2 },
    { native: '3', epoch: 2 },
    { native: 2.5, epoch: 2 },
    { native: 2, epoch: 2 },
    { native: 0, epoch: 4 },
  ];
  for (const { native, epoch } of cases) {
    const seen = await page.evaluate(async (value) => {
      window.native.epoch = value;
      await window.DivadiActivity.touch(true);
      return { epoch: window.DivadiActivity.epoch, sleeping: window.DivadiActivity.sleeping };
    }, native);
    assert.deepEqual(seen, { epoch, sleeping: false }, `native epoch ${JSON.stringify(native)}`);
  }
  const state = await watchState(page);
  assert.deepEqual(state.events, ['idle', 'wake', 'idle', 'wake']);
  assert.deepEqual(state.idle, [true, false, true, false]);
});

// Exactly six hours after the last input the next check sleeps; the banner
// class stays until the next input, which wakes the app.
test('six hours without input put the app to sleep until the next input', async (t) => {
  const { page } = await openWatch(t);
  await started(page);
  await page.mouse.click(5, 5);
  await page.clock.runFor(sixHours - 1);
  await page.evaluate(() => window.DivadiActivity.check());
  assert.equal((await watchState(page)).sleeping, false);

  await page.clock.runFor(1);
  await page.evaluate(() => window.DivadiActivity.check());
  let state = await watchState(page);
  assert.deepEqual([state.sleeping, state.idleClass, state.epoch, state.events], [true, true, 1, ['idle']]);

  await page.clock.runFor(60_000);
  assert.equal((await watchState(page)).idleClass, true);
  const statusBefore = await page.evaluate(() => window.native.calls.filter((c) => c.path === 'activity/status').length);
  await page.clock.runFor(60_000);
  const statusAfter = await page.evaluate(() => window.native.calls.filter((c) => c.path === 'activity/status').length);
  assert.equal(statusAfter, statusBefore, 'no status questions while asleep');

  await page.mouse.click(5, 5);
  await page.evaluate(() => window.DivadiActivity.ready);
  state = await watchState(page);
  assert.deepEqual([state.sleeping, state.idleClass, state.epoch, state.events], [false, false, 2, ['idle', 'wake']]);
});

// The native side reporting sleep puts the front end to sleep at the next
// 15 s check; an answer that crossed an input is dropped.
test('activity/status reporting sleeping puts the app to sleep', async (t) => {
  const { page } = await openWatch(t);
  await started(page);
  await page.evaluate(() => {
    window.native.sleeping = true;
    window.native.holdStatus = true;
  });
  await page.clock.runFor(15_000);
  await page.mouse.click(5, 5);
  await page.evaluate(() => window.native.release());
  assert.equal((await watchState(page)).sleeping, false, 'answer older than the input');

  await page.evaluate(() => {
    window.native.holdStatus = false;
  });
  await page.clock.runFor(15_000);
  const state = await watchState(page);
  assert.deepEqual([state.sleeping, state.idleClass, state.idle], [true, true, [true]]);
});

// A touch that fails (rejected or thrown) changes nothing: no page error, the
// app stays awake and `ready` settles.
test('errors of the touch are ignored', async (t) => {
  const { page } = await openWatch(t);
  for (const failure of ['reject', 'throw']) {
    await page.evaluate((how) => {
      window.native.failTouch = how;
    }, failure);
    await page.evaluate(() => window.DivadiActivity.start(window.native.command));
    await page.evaluate(() => window.DivadiActivity.ready);
    assert.deepEqual(await page.evaluate(() => [window.DivadiActivity.sleeping, window.DivadiActivity.epoch]), [false, 0]);
  }
  await page.clock.runFor(15_000);
});

// Showing the page again touches at once, inside the 15 s.
test('pageshow makes a forced touch', async (t) => {
  const { page } = await openWatch(t);
  await started(page);
  await page.clock.runFor(1000);
  await page.evaluate(() => dispatchEvent(new PageTransitionEvent('pageshow')));
  const times = await touchTimes(page);
  assert.deepEqual(times.map((at) => at - times[0]), [0, 1000]);
});

// One touch at a time: input while a touch is in flight and the app sleeps
// wakes it at once, and the forced touch follows when the first one ends.
test('input during a touch in flight waits for it, then touches again', async (t) => {
  const { page } = await openWatch(t);
  await started(page);
  await page.evaluate(() => {
    window.native.holdTouch = true;
    window.native.sleeping = true;
    window.DivadiActivity.touch(true);
  });
  await page.clock.runFor(15_000);
  assert.equal((await watchState(page)).sleeping, true);

  await page.mouse.click(5, 5);
  assert.equal((await watchState(page)).sleeping, false);
  assert.equal((await touchTimes(page)).length, 2);
  await page.evaluate(() => {
    window.native.holdTouch = false;
    window.native.releaseTouch();
  });
  await page.evaluate(() => window.DivadiActivity.ready);
  await page.waitForFunction(() => window.native.calls.filter((call) => call.path === 'activity/touch').length === 3);
});
