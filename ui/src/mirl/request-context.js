// What every user message tells the assistant about where it was asked:
// the app (left out in a browser), its version and screen when known, and
// the local time in Dutch.

const most = 60;
const cut = (text) => [...String(text)].slice(0, most).join('');

const timeFormat = new Intl.DateTimeFormat('nl-NL', {
  weekday: 'short',
  day: 'numeric',
  month: 'short',
  hour: '2-digit',
  minute: '2-digit',
});

// `{browser, version, screen, now}`.
export function context({ browser = false, version, screen, now = new Date() } = {}) {
  const found = {};
  if (!browser) found.app = 'Zezododa';
  if (version) found.version = cut(version);
  if (screen) found.screen = screen;
  found.local_time = cut(timeFormat.format(now));
  return found;
}
