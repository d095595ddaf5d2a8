// Keys in a row of tabs: arrow left and right move to the previous and next
// tab and wrap around, Home and End go to the first and last.

// The index of the tab `key` moves to from `index` among `count`, or
// undefined for a key the row does not take.
export function tabAfter(key, index, count) {
  const next = { ArrowLeft: index - 1, ArrowRight: index + 1, Home: 0, End: count - 1 }[key];
  return next === undefined ? undefined : (next + count) % count;
}
