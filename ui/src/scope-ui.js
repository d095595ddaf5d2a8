// The warning under the current song when its lyrics cannot be read in the
// current scope; the reader stays closed for it.

import { isBlocked } from './reader/current-song.js';

const warning = 'Deze songtekst kan niet worden geladen door een verschil in eerder opgeslagen gegevens.';

window.initScopeControls = function initScopeControls(options) {
  function render() {
    const view = options.read();
    const line = document.getElementById('scopeReadWarning');
    if (!view || !line) return;
    const unreadable = Boolean(view.current) && isBlocked(view, view.current);
    line.textContent = unreadable ? warning : '';
    line.classList.toggle('hidden', !unreadable);
    const open = document.getElementById('openLyrics');
    if (open && unreadable) open.disabled = true;
  }
  return { render };
};
