// The activity watch: counts user input, puts the front end to sleep after
// six hours without it and keeps the native activity record informed.
// Every sleep or wake moves `epoch` on, so that the page shell can refuse a
// request that straddles a sleep.
(function () {
  'use strict';
  if (window.DivadiActivity) return;

  var sleepAfter = 6 * 60 * 60 * 1000;
  var touchEvery = 15000;
  var checkEvery = 15000;

  var last = Date.now();
  var sleeping = false;
  var epoch = 0;
  var command = null;
  var sending = null;
  var lastSent = null;
  var trailing = null;
  var nativeEpoch = null;

  function androidHost() {
    return window.DivadiSetlistAndroid || window.MixlaneAndroid || null;
  }

  function tellHost(flag) {
    var host = androidHost();
    if (!host || typeof host.setIdle !== 'function') return;
    try {
      host.setIdle(flag);
    } catch (error) {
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
    var value = reply && reply.epoch;
    if (!Number.isSafeInteger(value)) return;
    if (nativeEpoch !== null && value !== nativeEpoch && !sleeping) {
      setSleeping(true);
      setSleeping(false);
    }
    nativeEpoch = value;
  }

  function ask(path) {
    return Promise.resolve().then(function () {
      return command(path);
    });
  }

  function send() {
    cancelTrailing();
    lastSent = Date.now();
    var flight = ask('activity/touch')
      .then(noteNativeEpoch)
      .catch(function () {
        // The local six-hour rule goes on without the native record.
      })
      .then(function () {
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
    var wasAsleep = sleeping;
    if (!command) {
      setSleeping(false);
      return Promise.resolve();
    }
    if (sending) {
      setSleeping(false);
      return sending.then(function () {
        if (wasAsleep) return touch(true, false);
      });
    }
    var sinceSent = lastSent === null ? Infinity : Date.now() - lastSent;
    if (!force && !wasAsleep && sinceSent < touchEvery) {
      if (trailing === null) trailing = setTimeout(trail, Math.max(1, touchEvery - sinceSent));
      return Promise.resolve();
    }
    var flight = send();
    setSleeping(false);
    return flight;
  }

  function shellBusy() {
    return typeof window.DivadiUpdateBusy === 'function' && window.DivadiUpdateBusy() === true;
  }

  function check() {
    if (sleeping) return Promise.resolve();
    if (Date.now() - last >= sleepAfter) {
      setSleeping(true);
      return Promise.resolve();
    }
    if (!command || document.hidden || shellBusy()) return Promise.resolve();
    var askedAt = { epoch: epoch, last: last };
    return ask('activity/status').then(
      function (reply) {
        // Input or a wake during the question makes the answer stale.
        if (askedAt.epoch !== epoch || askedAt.last !== last) return;
        if (reply && reply.sleeping === true) setSleeping(true);
      },
      function () {},
    );
  }

  function counted(event) {
    if (event.isTrusted) touch(false, true);
  }

  ['pointerdown', 'touchstart', 'keydown', 'wheel'].forEach(function (type) {
    window.addEventListener(type, counted, { capture: true, passive: true });
  });
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'visible') touch(true, true);
  });
  window.addEventListener('pageshow', function () {
    touch(true, true);
  });
  setInterval(check, checkEvery);

  window.DivadiActivity = Object.freeze({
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
    start: function (given) {
      command = given;
      return touch(true, true);
    },
    touch: function (force, renew) {
      return touch(force === true, renew !== false);
    },
    check: check,
  });
})();
