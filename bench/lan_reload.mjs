// A paired LAN page's reload to its first painted current song, beside the
// desktop page's reload over the IPC stand-in, in one Chromium against the
// real headless program holding `songCount` songs. Each figure is the
// median of `runs` reloads, from the navigation's start to the frame that
// shows the current title. The LAN page comes from the maker's site over
// HTTPS on loopback (maker_stand_in.mjs) with the browser's HTTP cache on,
// as a phone reloads a page it has loaded before: every file is asked for
// again, and those it holds come back without their bytes.

import { certifyBridge } from '../ui/tests/support/band-bridge.mjs';
import { launchBrowser } from '../ui/tests/support/browser.mjs';
import { freePort, startDivadi } from '../ui/tests/support/divadi.mjs';
import { lanCopy, makerOrigin } from '../ui/tests/support/maker-site.mjs';
import { showApi } from '../ui/tests/support/shell.mjs';
import { startMakerStandIn } from './maker_stand_in.mjs';

// Runs in every page before its own scripts: the moment of the first frame
// painted with `title` as the current song's title.
function watchTitle(title) {
  const seen = () => {
    const shown = document.getElementById('title');
    if (!shown || shown.textContent !== title || window.paintedAt) return;
    requestAnimationFrame(() => scheduler.postTask(() => (window.paintedAt = performance.now()), { priority: 'user-blocking' }));
  };
  new MutationObserver(seen).observe(document, { childList: true, characterData: true, subtree: true });
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// The page on screen: Chromium draws the frames of a page behind another
// one at a slower rate, and a phone reloads the page it shows.
async function reloads(page, runs) {
  await page.bringToFront();
  const times = [];
  for (let i = 0; i < runs + 2; i += 1) {
    await page.reload();
    await page.waitForFunction(() => window.paintedAt, undefined, { timeout: 60_000 });
    if (i >= 2) times.push(await page.evaluate(() => window.paintedAt)); // two to warm up
  }
  return median(times);
}

function library(count) {
  return Array.from({ length: count }, (_, i) => ({ title: `Nummer ${String(i).padStart(4, '0')}` }));
}

// Answers [LAN page, desktop page] in milliseconds and the maker site's
// answer counts over all the LAN page's loads.
export async function lanReload(executable, songCount, runs = 7) {
  process.env.DIVADI_EXECUTABLE = executable;
  const divadi = await startDivadi({ env: { DIVADI_BROWSER_TEST_BIND: `127.0.0.1:${await freePort()}` } });
  let browser = null;
  let maker = null;
  try {
    const band = await certifyBridge(divadi);
    await showApi(divadi, 'library/import_songs', { songs: library(songCount) });
    const view = await showApi(divadi, 'state');
    await showApi(divadi, 'song/select', { id: view.playback_songs[0], index: 0 });
    const { title } = (await showApi(divadi, 'state')).songs.find((song) => song.id === view.playback_songs[0]);
    maker = await startMakerStandIn(lanCopy(executable));
    browser = await launchBrowser({ args: maker.flags(band.flags) });
    await browser.context.grantPermissions(['local-network-access'], { origin: makerOrigin });
    await browser.context.addInitScript(watchTitle, title);
    const lan = await browser.context.newPage();
    await lan.goto((await showApi(divadi, 'bridge/pair')).url);
    await lan.waitForFunction((host) => document.getElementById('webBridgeStatus')?.textContent === `Verbonden met ${host}`, band.host, { timeout: 60_000 });
    const desktop = await browser.context.newPage();
    await desktop.goto(divadi.pageUrl);
    return [await reloads(lan, runs), await reloads(desktop, runs), maker.counts];
  } finally {
    await browser?.close();
    await maker?.stop();
    await divadi.stop();
  }
}
