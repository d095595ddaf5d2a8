// The management panel: one dialog with four workspaces behind a row of
// tabs. `initWorkspaces` wires it once and returns the panel object that the
// feature screens use to open their own workspace.

import { $ } from '../lib/dom.js';
import { tabAfter } from './tab-order.js';
import { shown } from './visibility.js';

const titles = { library: 'Nummers', sets: 'Zezododaen', agenda: 'Agenda', settings: 'Instellingen' };

export function initWorkspaces() {
  const panel = $('panel');
  const title = $('workspaceTitle');
  const tabRow = $('workspaceTabs');
  const tabs = tabRow ? [...tabRow.querySelectorAll('[data-tab]')] : [];
  let returnFocus = null;

  // The reader counts too: both cover the page, and the page below must not
  // scroll while either is open.
  function syncScrollLock() {
    document.body.classList.toggle('modal-open', shown(panel) || shown($('lyricsPanel')));
  }

  function select(group) {
    if (!Object.prototype.hasOwnProperty.call(titles, group)) return;
    document.querySelectorAll('[data-workspace]').forEach((element) => {
      element.classList.toggle('hidden', element.dataset.workspace !== group);
    });
    for (const tab of tabs) {
      const on = tab.dataset.tab === group;
      tab.setAttribute('aria-selected', on ? 'true' : 'false');
      tab.tabIndex = on ? 0 : -1;
    }
    if (title) title.textContent = titles[group];
    if (panel) panel.scrollTop = 0;
  }

  function open(group, section) {
    if (!panel) return;
    if (!shown(panel)) returnFocus = document.activeElement;
    select(group);
    panel.classList.remove('hidden');
    syncScrollLock();
    const details = section ? $(section) : null;
    if (details && details.tagName === 'DETAILS') details.open = true;
    const tab = tabs.find((candidate) => candidate.dataset.tab === group);
    if (tab) tab.focus();
  }

  function close() {
    if (!panel) return;
    panel.classList.add('hidden');
    syncScrollLock();
    const target = returnFocus;
    returnFocus = null;
    if (target && target.focus && document.contains(target)) target.focus();
  }

  function moveFocus(event) {
    const index = tabs.indexOf(event.target);
    if (index < 0) return;
    const next = tabAfter(event.key, index, tabs.length);
    if (next === undefined) return;
    event.preventDefault();
    select(tabs[next].dataset.tab);
    tabs[next].focus();
  }

  for (const tab of tabs) tab.addEventListener('click', () => select(tab.dataset.tab));
  if (tabRow) tabRow.addEventListener('keydown', moveFocus);
  const gear = $('settings');
  if (gear) gear.addEventListener('click', () => open('settings'));
  const closer = $('close');
  if (closer) closer.addEventListener('click', close);

  return { open, close, syncScrollLock };
}
