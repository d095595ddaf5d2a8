// The activity watch: counts user input, puts the front end to sleep after
// six hours without it and keeps the native activity record informed.
// Every sleep or wake moves `epoch` on, so that the page shell can refuse a
// request that straddles a sleep.

import { androidHost } from '../lib/android-host.js';
import { checkEvery, idleTooLong, nativeEpochMoved, nativeEpochOf, touchEvery, touchNow, trailingDelay } from './activity-rules.js';

let last = Date.now();
let sleeping = false;
let epoch = 0;
let command = null;
let sending = null;
let lastSent = null;
let trailing = null;
let nativeEpoch = null;

function tellHost(flag) {
  const host = androidHost();
  if (!host || typeof host.setIdle !== 'function') return;
  try {
    host.setIdle(flag);
  } catch {
    // The host's own trouble must not stop the watch.
  }
}

function cancelTrailing() {
  if (trailing === null) return;
  clearTimeout(trailing);
  trailing = null;
}

function setSleeping(flag) {
  if (flag === sleeping) return;
  sleeping = flag;
  epoch += 1;
  if (flag) cancelTrailing();
  tellHost(flag);
  if (document.body) document.body.classList.toggle('app-idle', flag);
  window.dispatchEvent(new Event(flag ? 'divadi-idle' : 'divadi-wake'));
}

// The native side counts its command epoch up when it slept or restarted
// without us noticing; moving our own epoch on twice refuses every request
// that was started under the old one.
function noteNativeEpoch(reply) {
  const value = nativeEpochOf(reply);
  if (value === null) return;
  if (nativeEpochMoved(nativeEpoch, value) && !sleeping) {
    setSleeping(true);
    setSleeping(false);
  }
  nativeEpoch = value;
}

// A command that throws counts as a failed request.
function ask(path) {
  return Promise.resolve().then(() => command(path));
}

function send() {
  cancelTrailing();
  lastSent = Date.now();
  const flight = ask('activity/touch')
    .then(noteNativeEpoch)
    .catch(() => {
      // The local six-hour rule goes on without the native record.
    })
    .then(() => {
      if (sending === flight) sending = null;
    });
  sending = flight;
  return flight;
}

function trail() {
  trailing = null;
  if (!sleeping && Date.now() - last < touchEvery) touch(true, false);
}

function touch(force, renew) {
  if (renew) last = Date.now();
  const wasAsleep = sleeping;
  if (!command) {
    setSleeping(false);
    return Promise.resolve();
  }
  if (sending) {
    setSleeping(false);
    return sending.then(() => {
      if (wasAsleep) return touch(true, false);
    });
  }
  const sinceSent = lastSent === null ? Infinity : Date.now() - lastSent;
  if (!touchNow(force, wasAsleep, sinceSent)) {
    if (trailing === null) trailing = setTimeout(trail, trailingDelay(sinceSent));
    return Promise.resolve();
  }
  const flight = send();
  setSleeping(false);
  return flight;
}

function shellBusy() {
  return typeof window.DivadiUpdateBusy === 'function' && window.DivadiUpdateBusy() === true;
}

function check() {
  if (sleeping) return Promise.resolve();
  if (idleTooLong(last, Date.now())) {
    setSleeping(true);
    return Promise.resolve();
  }
  if (!command || document.hidden || shellBusy()) return Promise.resolve();
  const askedAt = { epoch, last };
  return ask('activity/status').then(
    (reply) => {
      // Input or a wake during the question makes the answer stale.
      if (askedAt.epoch !== epoch || askedAt.last !== last) return;
      if (reply && reply.sleeping === true) setSleeping(true);
    },
    () => {},
  );
}

function counted(event) {
  if (event.isTrusted) touch(false, true);
}

// Wires the watch to the page and answers its public face.
export function startWatch() {
  for (const type of ['pointerdown', 'touchstart', 'keydown', 'wheel']) {
    window.addEventListener(type, counted, { capture: true, passive: true });
  }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') touch(true, true);
  });
  window.addEventListener('pageshow', () => touch(true, true));
  setInterval(check, checkEvery);

  return Object.freeze({
    get sleeping() {
      return sleeping;
    },
    get epoch() {
      return epoch;
    },
    // The touch in flight, or null: a request waits only for one that is.
    get ready() {
      return sending;
    },
    start(given) {
      command = given;
      return touch(true, true);
    },
    touch(force, renew) {
      return touch(force === true, renew !== false);
    },
    check,
  });
}
