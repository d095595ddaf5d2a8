// The polls of the band network screens: one at a time, every `everyMs`
// and when the page becomes visible, never while the app sleeps, the page
// is hidden or `blocked()` holds, and never again once a web logout froze
// the page (its library is gone, so each poll could only fail).

function sleeping() {
  const watch = window.DivadiActivity;
  return Boolean(watch && watch.sleeping) || window.DivadiWebLoggedOut === true;
}

// `ask()` runs one poll; answers the poll's own trigger.
export function startPoll(everyMs, blocked, ask) {
  let running = false;
  async function poll() {
    if (running || sleeping() || document.hidden || blocked()) return;
    running = true;
    try {
      await ask();
    } finally {
      running = false;
    }
  }
  setInterval(poll, everyMs);
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden) poll();
  });
  return poll;
}
