// The assistant's chat panel, the same on the desktop and in a LAN browser:
// it streams the answers of one conversation per device, runs the tool
// calls the assistant asks for (reads at once, actions only after the
// user's UITVOEREN on a card) and sends the results back until the
// assistant is done.
//
// `initMirl({read, api, action, workspaces, adapter})` answers {dialog,
// send, recover, render}, or nothing when no command bridge can stream or
// the tool layer is missing.

import { createPanelController } from './panel-controller.js';
import { transport } from './panel-transport.js';

export function initMirl({ read, api, action, workspaces, adapter } = {}) {
  const road = transport();
  const core = window.DivadiMirlCore;
  if (!road || !core) return undefined;
  return createPanelController({ road, core, read, api, action, workspaces, adapter });
}
