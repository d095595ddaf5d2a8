// The page shell: the one road to the native side (`api`), the one way to
// run a changing action (`action`), the current and next song with the song
// list, and the start of every feature screen. It runs last of the page's
// scripts, so every screen's start function is on `window` by then.

import { action, refresh, requestSync } from './shell/actions.js';
import { wireControls } from './shell/controls.js';
import { invoke } from './shell/native-bridge.js';
import { desktop, web } from './shell/page-copy.js';
import { isBusy, page } from './shell/page-state.js';
import { platformInfo } from './shell/platform.js';
import { preferences } from './shell/preferences.js';
import { startMemberProfile } from './shell/member-profile.js';
import { render, repaintColours } from './shell/render.js';
import { startDesktopLater, startScreens } from './shell/screens.js';

function startActivityWatch() {
  const watch = window.DivadiActivity;
  if (watch && typeof watch.start === 'function') watch.start((path) => invoke('show_api', { path }));
}

function register() {
  window.addEventListener('divadi-song-colors-changed', repaintColours);
  window.addEventListener('divadi-wake', () => {
    requestSync();
    refresh().catch(() => {});
  });
  window.addEventListener('online', requestSync);
  window.addEventListener('show-network', requestSync);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') requestSync();
  });
}

async function start() {
  if (typeof window.initWorkspaces === 'function') page.workspaces = window.initWorkspaces();
  const look = window.DivadiPresentation;
  if (look && typeof look.init === 'function') page.presentation = look.init();
  if (desktop) {
    document.addEventListener('DOMContentLoaded', startDesktopLater);
    startActivityWatch();
  }
  register();
  startScreens();
  wireControls();
  render();

  await action('device/initialize', await platformInfo());
  if (desktop) startMemberProfile();
  if (web && typeof web.start === 'function') web.start({ refresh, isBusy });
}

window.DivadiUpdateBusy = () => {
  const samples = window.DivadiSamples;
  return page.busy || Boolean(samples && typeof samples.busy === 'function' && samples.busy());
};
window.DivadiSetlistPreferences = preferences;

start();
