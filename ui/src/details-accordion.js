// At most one open `details` section per scope, so that a long settings
// workspace stays one screen high. A scope is the nearest enclosing section,
// dialog or workspace; sections nested inside an open one keep their state.
// Sets `window.DivadiDetailsAccordion`, once per page.

const scopes = 'details, dialog, [role="dialog"], [data-workspace], #settingsPanel, #settingsDialog';

function scopeOf(element) {
  const parent = element.parentElement;
  return (parent && parent.closest(scopes)) || document.body;
}

function closeOthers(opened) {
  const scope = scopeOf(opened);
  scope.querySelectorAll('details[open]').forEach((other) => {
    if (other !== opened && scopeOf(other) === scope) other.open = false;
  });
}

function onOpened(element) {
  if (element.nodeName === 'DETAILS' && element.open) closeOthers(element);
}

function keepFirstOpen() {
  const seen = new Set();
  document.querySelectorAll('details[open]').forEach((section) => {
    const scope = scopeOf(section);
    if (seen.has(scope)) section.open = false;
    else seen.add(scope);
  });
}

function start() {
  keepFirstOpen();
  document.addEventListener('toggle', (event) => onOpened(event.target), true);
  new MutationObserver((changes) => {
    for (const change of changes) onOpened(change.target);
  }).observe(document.documentElement, { attributes: true, attributeFilter: ['open'], subtree: true });
}

if (!window.DivadiDetailsAccordion) {
  window.DivadiDetailsAccordion = Object.freeze({ closeOthers });
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
}
