// The reader's rules without page elements: the plan and status line of
// automatic scrolling, the font range, and when a finger's move is a swipe
// to the neighbouring song.

// Without a planned moving time the text moves 24 pixels a second.
const defaultRate = 0.024;
export const fontRange = { low: 8, high: 48, start: 20, step: 2 };
const swipe = { cancelY: 16, holdX: 24, pressX: 56, ratio: 1.5 };

function positive(value) {
  return typeof value === 'number' && value > 0 ? value : 0;
}

// The plan of one press over `distance` pixels: the wait before moving
// (ms), the rate (pixels per ms), and the whole planned time when the song
// gives one.
export function scrollPlan(song, distance) {
  const wait = positive(song.auto_scroll_pre_roll_seconds) * 1000;
  let moving = 0;
  if (positive(song.auto_scroll_duration_seconds)) moving = song.auto_scroll_duration_seconds * 1000;
  else if (positive(song.duration_seconds)) moving = Math.max(1000, song.duration_seconds * 1000 - wait);
  if (!moving) return { wait, rate: defaultRate, planned: null };
  return { wait, rate: distance / moving, planned: moving + wait };
}

export function minutesSeconds(ms) {
  const seconds = Math.floor(ms / 1000);
  return Math.floor(seconds / 60) + ':' + String(seconds % 60).padStart(2, '0');
}

// The status line `elapsed` ms after the press.
export function scrollStatus(plan, elapsed) {
  if (elapsed < plan.wait) return 'Scrollen begint over ' + Math.ceil((plan.wait - elapsed) / 1000) + ' s';
  return 'Meescrollen · ' + minutesSeconds(elapsed) + (plan.planned ? ' / ' + minutesSeconds(plan.planned) : '');
}

export function clampFont(value) {
  return Math.min(fontRange.high, Math.max(fontRange.low, Math.round(value)));
}

export function validFont(value) {
  return Number.isInteger(value) && value >= fontRange.low && value <= fontRange.high;
}

// While one finger moves by dx, dy: "cancel" (a vertical move, the page
// scrolls), "hold" (a sideways move the page must not scroll for) or "".
export function swipeMove(dx, dy) {
  const across = Math.abs(dx);
  const down = Math.abs(dy);
  if (down > swipe.cancelY && down >= across) return 'cancel';
  return across > swipe.holdX && across > swipe.ratio * down ? 'hold' : '';
}

// On release: "next" for a move to the left, "previous" to the right, ""
// for a move too short or too steep to be a swipe.
export function swipeEnd(dx, dy) {
  const across = Math.abs(dx);
  if (across < swipe.pressX || across <= swipe.ratio * Math.abs(dy)) return '';
  return dx < 0 ? 'next' : 'previous';
}
