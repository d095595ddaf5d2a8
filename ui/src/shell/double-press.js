// When a second press on a song opens the reader instead of selecting it
// again: the same set, position and song, within the double-press time, and
// not from the keyboard (a key press always selects).

export const doublePressMs = 450;

export function pressKey(set, index, id) {
  return JSON.stringify([set, index, id]);
}

// `last` is the remembered press ({ key, time }) or null.
export function isDoublePress(last, key, now, keyboard) {
  return !keyboard && Boolean(last) && last.key === key && now - last.time <= doublePressMs;
}

// The view still shows the selection the first press asked for.
export function selectionHolds(view, set, index, id) {
  return Boolean(view) && (view.active_set || '') === set && view.current_index === index && view.current === id;
}
