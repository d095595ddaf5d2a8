// "Appversie en updates": the installed version, checks 8 s after start,
// every 30 minutes, when the page shows again and when the connection comes
// back (automatic ones at most every 6 hours, 10 minutes after an error),
// the banner of a new release and its confirmed download. Only with the
// desktop command bridge; sets no global.

import { desktopBridge } from './support/native.js';
import { updateController } from './updates/update-controller.js';
import { updateViews } from './updates/update-views.js';

const firstCheckAfter = 8000;
const checkEvery = 30 * 60 * 1000;
const onlineAfter = 10 * 60 * 1000;

function start() {
  const bridge = desktopBridge();
  if (!bridge) return;
  let render = () => {};
  const controller = updateController(bridge, (state, dismissed) => render(state, dismissed));
  render = updateViews(controller);
  let lastAuto = 0;
  const automatic = () => {
    lastAuto = Date.now();
    return controller.check(false);
  };
  controller.start();
  setTimeout(automatic, firstCheckAfter);
  setInterval(automatic, checkEvery);
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden) automatic();
  });
  window.addEventListener('online', () => {
    if (Date.now() - lastAuto > onlineAfter) automatic();
  });
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
else start();
