// The management panel: one dialog with four workspaces behind a row of
// tabs. `initWorkspaces` wires it once and returns the panel object that the
// feature screens use to open their own workspace.
(function () {
  'use strict';

  var titles = { library: 'Nummers', sets: 'Zezododaen', agenda: 'Agenda', settings: 'Instellingen' };

  function shown(element) {
    return Boolean(element) && !element.classList.contains('hidden');
  }

  window.initWorkspaces = function initWorkspaces() {
    var panel = document.getElementById('panel');
    var title = document.getElementById('workspaceTitle');
    var tabRow = document.getElementById('workspaceTabs');
    var tabs = tabRow ? Array.prototype.slice.call(tabRow.querySelectorAll('[data-tab]')) : [];
    var returnFocus = null;

    function tabOf(group) {
      return tabs.filter(function (tab) {
        return tab.dataset.tab === group;
      })[0];
    }

    // The reader counts too: both cover the page, and the page below must not
    // scroll while either is open.
    function syncScrollLock() {
      var locked = shown(panel) || shown(document.getElementById('lyricsPanel'));
      document.body.classList.toggle('modal-open', locked);
    }

    function select(group) {
      if (!Object.prototype.hasOwnProperty.call(titles, group)) return;
      document.querySelectorAll('[data-workspace]').forEach(function (element) {
        element.classList.toggle('hidden', element.dataset.workspace !== group);
      });
      tabs.forEach(function (tab) {
        var on = tab.dataset.tab === group;
        tab.setAttribute('aria-selected', on ? 'true' : 'false');
        tab.tabIndex = on ? 0 : -1;
      });
      if (title) title.textContent = titles[group];
      if (panel) panel.scrollTop = 0;
    }

    function open(group, section) {
      if (!panel) return;
      if (!shown(panel)) returnFocus = document.activeElement;
      select(group);
      panel.classList.remove('hidden');
      syncScrollLock();
      var details = section ? document.getElementById(section) : null;
      if (details && details.tagName === 'DETAILS') details.open = true;
      var tab = tabOf(group);
      if (tab) tab.focus();
    }

    function close() {
      if (!panel) return;
      panel.classList.add('hidden');
      syncScrollLock();
      var target = returnFocus;
      returnFocus = null;
      if (target && target.focus && document.contains(target)) target.focus();
    }

    function moveFocus(event) {
      var index = tabs.indexOf(event.target);
      if (index < 0) return;
      var next = { ArrowLeft: index - 1, ArrowRight: index + 1, Home: 0, End: tabs.length - 1 }[event.key];
      if (next === undefined) return;
      event.preventDefault();
      var tab = tabs[(next + tabs.length) % tabs.length];
      select(tab.dataset.tab);
      tab.focus();
    }

    tabs.forEach(function (tab) {
      tab.addEventListener('click', function () {
        select(tab.dataset.tab);
      });
    });
    if (tabRow) tabRow.addEventListener('keydown', moveFocus);
    var gear = document.getElementById('settings');
    if (gear) gear.addEventListener('click', function () {
      open('settings');
    });
    var closer = document.getElementById('close');
    if (closer) closer.addEventListener('click', close);

    return { open: open, close: close, syncScrollLock: syncScrollLock };
  };
})();
