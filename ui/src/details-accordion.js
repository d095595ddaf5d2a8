// At most one open `details` section per scope, so that a long settings
// workspace stays one screen high. A scope is the nearest enclosing section,
// dialog or workspace; sections nested inside an open one keep their state.
(function () {
  'use strict';
  if (window.DivadiDetailsAccordion) return;

  var scopes = 'details, dialog, [role="dialog"], [data-workspace], #settingsPanel, #settingsDialog';

  function scopeOf(element) {
    var parent = element.parentElement;
    return (parent && parent.closest(scopes)) || document.body;
  }

  function closeOthers(opened) {
    var scope = scopeOf(opened);
    Array.prototype.forEach.call(scope.querySelectorAll('details[open]'), function (other) {
      if (other !== opened && scopeOf(other) === scope) other.open = false;
    });
  }

  function onOpened(element) {
    if (element.nodeName === 'DETAILS' && element.open) closeOthers(element);
  }

  function keepFirstOpen() {
    var seen = [];
    Array.prototype.forEach.call(document.querySelectorAll('details[open]'), function (section) {
      var scope = scopeOf(section);
      if (seen.indexOf(scope) >= 0) section.open = false;
      else seen.push(scope);
    });
  }

  function start() {
    keepFirstOpen();
    document.addEventListener(
      'toggle',
      function (event) {
        onOpened(event.target);
      },
      true,
    );
    new MutationObserver(function (changes) {
      changes.forEach(function (change) {
        onOpened(change.target);
      });
    }).observe(document.documentElement, { attributes: true, attributeFilter: ['open'], subtree: true });
  }

  window.DivadiDetailsAccordion = Object.freeze({ closeOthers: closeOthers });
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})();
