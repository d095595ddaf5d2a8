// Keeps the keyboard inside an open dialog: Tab and Shift+Tab cycle through
// its buttons, links and summaries, and focus that leaves is pulled back.

const focusable = 'button:not([disabled]), a[href], summary';

export function focusables(dialog) {
  return [...dialog.querySelectorAll(focusable)].filter((node) => node.offsetParent !== null || node === document.activeElement);
}

// The element Tab (or Shift+Tab) moves to from `current`.
export function nextFocus(list, current, backwards) {
  if (list.length === 0) return null;
  const at = list.indexOf(current);
  if (at < 0) return backwards ? list[list.length - 1] : list[0];
  return list[(at + (backwards ? list.length - 1 : 1)) % list.length];
}
