// The warning under the current song when its lyrics cannot be read in the
// current scope; the reader stays closed for it.
(function () {
  'use strict';

  var warning = 'Deze songtekst kan niet worden geladen door een verschil in eerder opgeslagen gegevens.';

  window.initScopeControls = function initScopeControls(options) {
    function render() {
      var view = options.read();
      var line = document.getElementById('scopeReadWarning');
      if (!view || !line) return;
      var blocked = (view.view && view.view.blocked) || [];
      var unreadable = Boolean(view.current) && blocked.indexOf(view.current) >= 0;
      line.textContent = unreadable ? warning : '';
      line.classList.toggle('hidden', !unreadable);
      var open = document.getElementById('openLyrics');
      if (open && unreadable) open.disabled = true;
    }
    return { render: render };
  };
})();
