// The page shell as the program serves it, for the tests of every screen:
// opening the page once its first state is shown, waiting for the painting
// that follows a frame, and a program of a test's own.

import { readFile } from 'node:fs/promises';
import { join } from 'node:path';

import { reloadWatched } from './browser.mjs';
import { startDivadi } from './divadi.mjs';

// One `show_api` call, as the page would send it.
export function showApi(divadi, path, body = {}) {
  return divadi.invoke('show_api', { path, body });
}

export function state(divadi) {
  return showApi(divadi, 'state');
}

// The device chooses the song `id` as its user would, at its place in play.
export async function selectSong(divadi, id) {
  const view = await state(divadi);
  await showApi(divadi, 'song/select', { id, index: view.playback_songs.indexOf(id) });
}

// Songs and set lists go in through the program's own actions.
export async function addItems(divadi, { songs = [], sets = [] }) {
  for (const song of songs) await showApi(divadi, 'song/edit', { song, heads: [] });
  for (const set of sets) await showApi(divadi, 'set/save', { set, heads: [] });
}

// The library file a program writes for `items`, with the revisions of the
// item keys in `drop` taken out, as if they never reached this device.
export async function libraryFile(items, drop = []) {
  const builder = await startDivadi();
  try {
    await addItems(builder, items);
    const library = JSON.parse(await readFile(join(builder.dataFolder, 'library.json'), 'utf8'));
    for (const key of drop) delete library.store.revisions[key];
    return library;
  } finally {
    await builder.stop();
  }
}

// The page paints the current song first and the rest after that frame;
// this waits until the rest is done too. Under a paused clock, run the
// clock instead.
export function settled(page) {
  return page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve))));
}

// The page, once its first state is shown. `init` runs in the page before
// its scripts.
export async function openPage(t, browser, divadi, init) {
  const page = await browser.newPage(t);
  if (init) await page.addInitScript(init);
  await page.goto(divadi.pageUrl);
  await page.waitForFunction(() => !document.getElementById('setSelect').disabled);
  await settled(page);
  return page;
}

// Puts an open page on Playwright's clock: the clock must be there before
// the page's scripts start, so the page loads again.
export async function onClock(page) {
  await page.clock.install();
  await reloadWatched(page);
  await page.waitForFunction(() => !document.getElementById('setSelect').disabled);
}

// Stops the page's clock a second ahead of its own time. On a loaded
// machine more than that second can pass between reading the time and the
// pause, and the clock cannot go back, so a pause that came too late is
// asked again from the page's new time.
export async function pauseAhead(page) {
  for (;;) {
    const now = await page.evaluate(() => Date.now());
    try {
      await page.clock.pauseAt(now + 1000);
      return;
    } catch (error) {
      if (!/to the past/.test(String(error))) throw error;
    }
  }
}

// Runs `body` with a program of its own, which stops after the test's pages
// are finished.
export async function withDivadi(t, browser, options, body) {
  const divadi = await startDivadi(options);
  const pages = [];
  const open = async (init) => {
    const page = await openPage(t, browser, divadi, init);
    pages.push(page);
    return page;
  };
  try {
    await body(divadi, open);
  } finally {
    // A page's faults fail the test only after the program is stopped: a
    // program left running would keep the test run waiting on its output.
    try {
      for (const page of pages) await browser.finish(page);
    } finally {
      await divadi.stop();
    }
  }
}
