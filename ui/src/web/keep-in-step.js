// What keeps the LAN page's library in step with the band's device and the
// online library: sleep and wake, the device's and the page's changes, a
// look for the device whenever the page comes to the front, the polls and
// the online syncs, and the page's input told to the device.

import { messageOf } from '../lib/dom.js';
import { pendingKey } from './pairing-rules.js';

export const pollMs = 500;
export const pairingRetryMs = 5_000;
export const pollWithNotificationsMs = 3_500;
export const pollWithoutMs = 1_500;
export const cloudSyncMs = 15_000;
export const touchSpacingMs = 15_000;

const sleeping = () => !!window.DivadiActivity?.sleeping;

function followSleep(runtime, link) {
  const { bridge, cloud, exchange } = runtime;
  window.addEventListener('divadi-idle', () => {
    exchange.stopFollowing();
    runtime.cancelWake();
    bridge.suspend(true);
    cloud.suspend(true);
  });
  window.addEventListener('divadi-wake', () => {
    if (window.DivadiWebLoggedOut) return;
    bridge.suspend(false);
    cloud.suspend(false);
    link.reconnectAndExchange().catch(() => {}).finally(() => runtime.wake());
  });
}

// Tells the band's device of input on this page, at most once per spacing.
function watchActivity(bridge) {
  let lastTouch = -Infinity;
  const touched = (event) => {
    if (!event.isTrusted || !bridge.ready || Date.now() - lastTouch <= touchSpacingMs) return;
    lastTouch = Date.now();
    bridge.request('activity/touch').catch(() => {});
  };
  for (const type of ['pointerdown', 'touchstart', 'keydown', 'wheel']) {
    window.addEventListener(type, touched, { capture: true, passive: true });
  }
}

function followChanges(runtime, safeRefresh) {
  const { bridge, cloud, exchange } = runtime;
  bridge.addEventListener('changed', () => exchange.exchange());
  window.addEventListener('divadi-library', safeRefresh);
  bridge.addEventListener('status', () => {
    runtime.render();
    window.dispatchEvent(new Event('mirl-route'));
  });
  cloud.addEventListener('status', () => runtime.render());
}

function followForeground(runtime, link, tell) {
  const foreground = () => {
    if (document.hidden || sleeping()) return;
    link.resumeOrReconnect().catch(tell).finally(() => runtime.wake());
  };
  for (const type of ['online', 'pageshow', 'focus']) window.addEventListener(type, foreground);
  document.addEventListener('visibilitychange', foreground);
}

// A pending pairing is resumed after its retry time; else the device is
// asked again after the spacing its notifications allow.
function poller(runtime, link) {
  const { bridge, storage } = runtime;
  let lastPoll = 0;
  let polling = false;
  return async function poll() {
    if (polling || document.hidden || sleeping()) return;
    polling = true;
    try {
      const pending = await storage.get(pendingKey);
      if (pending?.data) {
        if (Date.now() - link.lastAttempt > pairingRetryMs) await link.resumeOrReconnect();
        return;
      }
      const spacing = bridge.notifications ? pollWithNotificationsMs : pollWithoutMs;
      if (Date.now() - lastPoll <= spacing) return;
      lastPoll = Date.now();
      await link.reconnectAndExchange();
    } catch (error) {
      bridge.error = messageOf(error);
      runtime.render();
    } finally {
      polling = false;
    }
  };
}

// `link`: the page's pairing controls; `safeRefresh()` redraws the page
// from the library; `tell(error)` shows a failure.
export function keepInStep(runtime, link, { safeRefresh, tell }) {
  followSleep(runtime, link);
  watchActivity(runtime.bridge);
  followChanges(runtime, safeRefresh);
  followForeground(runtime, link, tell);
  setInterval(poller(runtime, link), pollMs);
  setInterval(() => {
    if (!document.hidden && !sleeping()) runtime.cloud.sync();
  }, cloudSyncMs);
}
