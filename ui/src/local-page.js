// First script of the LAN page. It marks the page as the browser copy before
// anything else runs, and reports a browser entry that could not be fetched:
// without it nothing else would ever tell the user why the page stays empty.
// compat.js loads later, so its start-error box is looked up when the
// failure comes.

const entryFailed = 'Browsercode kon niet worden geladen';

function isBrowserEntry(target) {
  return target instanceof HTMLScriptElement && /(^|\/)setlist\.js$/.test(new URL(target.src, location.href).pathname);
}

window.DIVADI_LOCAL_SETLIST = true;
window.addEventListener(
  'error',
  (event) => {
    if (!isBrowserEntry(event.target)) return;
    if (window.DivadiCompat && window.DivadiCompat.showError) window.DivadiCompat.showError(new Error(entryFailed));
  },
  true,
);
