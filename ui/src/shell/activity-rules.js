// The activity watch's timing: sleep after six hours without input, at most
// one touch to the native side per 15 seconds, a check every 15 seconds,
// and when a native epoch means that the native side slept or restarted.

export const sleepAfter = 6 * 60 * 60 * 1000;
export const touchEvery = 15000;
export const checkEvery = 15000;

export function idleTooLong(last, now) {
  return now - last >= sleepAfter;
}

// A forced touch and a wake are sent at once; other input within 15 s of
// the last touch waits for a trailing one. `sinceSent` is Infinity before
// the first touch.
export function touchNow(force, waking, sinceSent) {
  return force || waking || sinceSent >= touchEvery;
}

// The rest of the 15 s, and at least 1 ms.
export function trailingDelay(sinceSent) {
  return Math.max(1, touchEvery - sinceSent);
}

// The epoch a touch reply carries, or null when it is no safe whole number.
export function nativeEpochOf(reply) {
  const value = reply && reply.epoch;
  return Number.isSafeInteger(value) ? value : null;
}

// `known` is the epoch of the previous reply, null before the first.
export function nativeEpochMoved(known, value) {
  return known !== null && value !== known;
}
