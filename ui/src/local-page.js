// First script of the LAN page. It marks the page as the browser copy before
// anything else runs, and reports a browser entry that could not be fetched:
// without it nothing else would ever tell the user why the page stays empty.
(function () {
  'use strict';
  window.DIVADI_LOCAL_SETLIST = true;

  function isBrowserEntry(target) {
    return target instanceof HTMLScriptElement && /(^|\/)setlist\.js$/.test(new URL(target.src, location.href).pathname);
  }

  window.addEventListener(
    'error',
    function (event) {
      if (!isBrowserEntry(event.target)) return;
      var message = 'Browsercode kon niet worden geladen';
      if (window.DivadiCompat && window.DivadiCompat.showError) window.DivadiCompat.showError(new Error(message));
    },
    true,
  );
})();
