// Keeps the leader's song in view while following: the window scrolls only
// when that song nears the top or what comes after it nears the bottom,
// each position once.

const edge = 16;
let handled = null;

function covered() {
  return ['panel', 'lyricsPanel'].some((id) => {
    const cover = document.getElementById(id);
    return cover && !cover.classList.contains('hidden');
  });
}

export function followList(live, set, index, force) {
  if (!live || force) handled = null;
  if (!live || covered() || document.visibilityState === 'hidden') return;
  const position = JSON.stringify([set, index]);
  if (position === handled) return;
  handled = position;
  requestAnimationFrame(() => {
    const rows = document.querySelectorAll('#songs button.song');
    const current = rows[index];
    if (!current || index < 0) return;
    const ahead = rows[index + 2] || rows[index + 1];
    const top = current.getBoundingClientRect().top;
    const nearTop = top < edge;
    const nearBottom = Boolean(ahead) && ahead.getBoundingClientRect().bottom > window.innerHeight - edge;
    if (!nearTop && !nearBottom) return;
    window.scrollBy(0, top - Math.min(160, window.innerHeight / 4));
  });
}
