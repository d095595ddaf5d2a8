// The output screen: output on and off, the routes to the band's gear, the
// cues of the current song sent only after the user confirmed them,
// automatic cues on own song choice, the MIDI role's hand-over and the
// history of sends. It also drives the cue bar and the reader's MIDI
// buttons. Nothing is ever sent again by itself: a failed or lost send is
// shown, and the user decides.

import { $, focusedIn } from './lib/dom.js';
import { androidHost } from './lib/android-host.js';
import { createAutomatic } from './output/automatic.js';
import { createContext } from './output/context.js';
import { createCueBar } from './output/cue-bar.js';
import { createDiscovery } from './output/discovery.js';
import { createHistory } from './output/history.js';
import { buildPanel, footerLine } from './output/panel.js';
import { addReaderButtons, wireReaderButtons } from './output/reader-hooks.js';
import { createRoleTransfer } from './output/role-transfer.js';
import { createRouteEditor } from './output/route-editor.js';
import { createSending } from './output/sending.js';
import { chosenDeviceNames, connectionMode, isFollowing } from './output/show-rules.js';
import { createStatusPoll } from './output/status-poll.js';
import { footer, stateLine, texts, titleLine } from './output/texts.js';

// The preset menu and the Android routes are scripts of their own; each is
// started only when the page has it.
function startScreens(ctx, status, sending) {
  if (typeof window.initPresetControls === 'function') {
    ctx.screens.presets = window.initPresetControls({
      read: ctx.read, status: status.current, isBusy: ctx.isBusy, blocked: ctx.blocked, prepare: sending.prepare, openSettings: ctx.openSettings,
    });
  }
  if (typeof window.initAndroidMidiRoutes === 'function') {
    ctx.screens.android = window.initAndroidMidiRoutes({
      read: ctx.read, api: ctx.api, action: ctx.action, isBusy: ctx.isBusy, container: $('outputAndroidFields'), result: ctx.result,
    });
  }
}

// The Android host learns whether discovery runs and whether to keep its
// connections up.
function tellHost(ctx, s) {
  const host = androidHost();
  if (host && typeof host.setMidiDiscovery === 'function') host.setMidiDiscovery(Boolean(s.discovering));
  if (host && typeof host.setConnectionMode === 'function') host.setConnectionMode(connectionMode(ctx.view(), s));
}

function stateLines(ctx, s, line) {
  const settings = ctx.settings();
  const following = isFollowing(ctx.view()) ? texts.following : '';
  $('outputState').textContent = [stateLine(s, settings, chosenDeviceNames(ctx.view(), settings)), following].filter(Boolean).join(' ');
  line.textContent = footer(s, settings);
  $('localSongStatus').textContent = titleLine(s.local_song);
}

window.initOutputControls = function initOutputControls(options) {
  const panel = $('outputPanel');
  if (!panel) return { render() {} };
  buildPanel(panel);
  addReaderButtons();
  const line = footerLine();

  const ctx = createContext(options);
  const status = createStatusPoll(ctx);
  ctx.current = status.current;
  const sending = createSending(ctx, status);
  startScreens(ctx, status, sending);
  const openMenu = () => {
    if (ctx.screens.presets) ctx.screens.presets.open();
  };
  const cueBar = createCueBar(ctx, sending, openMenu);
  wireReaderButtons(sending, openMenu);
  const editor = createRouteEditor(ctx, status);
  const discovery = createDiscovery(ctx, status, editor.endpointChanged);
  const automatic = createAutomatic(ctx);
  const role = createRoleTransfer(ctx, status);
  const history = createHistory();

  ctx.render = () => {
    if (!ctx.read()) return;
    const s = status.current();
    sending.render(s);
    stateLines(ctx, s, line);
    automatic.render(s);
    sending.renderPinned();
    const editorBusy = focusedIn($('outputRouteEditor'));
    editor.renderSources(editorBusy);
    discovery.render(s, editorBusy);
    editor.renderList(s);
    history.render(s);
    role.render(s);
    cueBar.render(s);
    if (ctx.screens.presets) ctx.screens.presets.render();
    if (ctx.screens.android) ctx.screens.android.render();
    tellHost(ctx, s);
  };
  status.start();

  return {
    render() {
      status.viewArrived();
      ctx.render();
    },
    prepare: sending.prepare,
    openSettings: ctx.openSettings,
  };
};
