// The feature screens the page shell starts, in their fixed order, each with
// the callbacks it needs. A screen is started only when its script put its
// start function on `window`, so the page keeps working while a screen's
// file is missing.

import { $ } from '../lib/dom.js';
import { action, ask, refresh, viewAsked } from './actions.js';
import { invoke } from './native-bridge.js';
import { api } from './native-road.js';
import { desktop, web } from './page-copy.js';
import { isBusy, page, read } from './page-state.js';
import { showFollowing } from './render.js';

function startScreen(name, start, options) {
  if (typeof start !== 'function') return null;
  page.screens[name] = start(options) || null;
  return page.screens[name];
}

// Desktop only, at DOMContentLoaded: their scripts run after the page shell.
export function startDesktopLater() {
  const settings = $('settingsWorkspace');
  const onboarding = window.DivadiOnboarding;
  if (onboarding && typeof onboarding.init === 'function') {
    startScreen('onboarding', onboarding.init.bind(onboarding), {
      nativeAccess: true,
      call: (name, body) => invoke('onboarding_api', { action: name, body }),
      container: $('firstLibrary') || settings,
      hostContainer: settings,
      onComplete: refresh,
    });
  }
  startScreen('webBridge', window.initWebBridge, { api, container: settings, service: 'setlist', read });
}

export function startScreens() {
  const { workspaces } = page;
  const all = { read, api, action, isBusy, refresh, workspaces };
  const network = { ...all, showFollowing };
  const common = { read, api, action, isBusy, workspaces, ask, viewAsked };
  if (desktop) startScreen('midi', window.initMidiControls, { read, api, action, isBusy });
  window.DivadiSamples = startScreen('samples', window.initSamples, { api, read, isBusy });
  startScreen('library', window.initLibraryControls, common);
  startScreen('sets', window.initSetEditor, common);
  startScreen('reader', window.initReader, { read, isBusy, workspaces });
  startScreen('agenda', window.initAgendaControls, common);
  startScreen('network', web && typeof web.initNetwork === 'function' ? web.initNetwork.bind(web) : window.initPeerControls, network);
  startScreen('cloud', window.initCloudControls, { read, api, action, refresh, isBusy });
  if (desktop) startScreen('output', window.initOutputControls, common);
  startScreen('scopes', window.initScopeControls, common);
  startScreen('metronome', window.initMetronome, { read });
  if (desktop) startScreen('gateway', window.initGatewayClient, { read, api, refresh });
  startScreen('mirl', window.initMirl, { read, api, action, workspaces });
}
