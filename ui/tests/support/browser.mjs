// Debian's Chromium driven by playwright-core, one fresh profile per launch.

import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { watchFaults } from './faults.mjs';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');

// Where screenshots go: $DIVADI_TEST_ARTIFACTS, else test-artifacts/ in the
// source tree.
export const artifactsFolder = process.env.DIVADI_TEST_ARTIFACTS || join(repo, 'test-artifacts');

export const chromiumExecutable = process.env.DIVADI_CHROMIUM || '/usr/bin/chromium';

// Without the background-networking flags Chromium keeps trying hosts that
// this machine cannot reach.
export const chromiumFlags = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

// The longest any single wait of a test may take: a page that does not get
// there by then has failed, it is not slow. It is a bound for a machine
// loaded by every other test (handing a page 7 MiB of files took over 10 s
// there), never a timing a test asserts.
export const waitLimit = 30_000;

// `promise`, or a failure once the wait limit has passed.
export function limited(promise, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer within ${waitLimit} ms`)), waitLimit);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// Asks `check()` until it holds, within the wait limit: for what the page
// cannot wait for itself (its clock paused) or happens outside it.
export async function until(check, what) {
  await limited(
    (async () => {
      while (!(await check())) await new Promise((resolve) => setTimeout(resolve, 20));
    })(),
    what,
  );
}

// A browser with its own empty profile (a touch screen with `hasTouch`);
// `close` removes the profile too.
// Playwright's clock belongs to the whole browser: a test that installs it
// launches a browser of its own. `newPage(t)` opens a page under the fault
// watcher; `finish(page)` stops
// watching, closes the page and fails on any fault but those its `allow`
// patterns name. The test `t` finishes its pages at its end; a test finishes
// them earlier when what serves them stops first.
// The fault watch of each page under one, for `reloadWatched`.
const watchOf = new WeakMap();

// Reloads a watched page without counting the requests the reload cuts off.
export async function reloadWatched(page) {
  const watch = watchOf.get(page);
  await (watch ? watch.reload() : page.reload());
}

// `args`: further Chromium flags (a bridge stand-in's host rules and key);
// `env`: Chromium's environment, when not the test's own (a HOME whose
// certificate database trusts a test root); `kept`: a profile folder of the
// caller's, which `close` leaves (a phone whose browser starts again).
export async function launchBrowser({ hasTouch = false, args = [], env = process.env, kept = null } = {}) {
  const profile = kept ?? (await mkdtemp(join(tmpdir(), 'divadi-chromium-')));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumExecutable,
    headless: true,
    args: [...chromiumFlags, ...args],
    viewport: { width: 480, height: 900 },
    hasTouch,
    env,
  });
  context.setDefaultTimeout(waitLimit);
  const watches = new Map();
  async function finish(page) {
    const watch = watches.get(page);
    if (!watch) return;
    watches.delete(page);
    watch.stop();
    await page.close();
    assert.deepEqual(watch.faults, [], 'faults of the page');
  }
  return {
    context,
    async newPage(t, { allow } = {}) {
      const page = await context.newPage();
      watches.set(page, await watchFaults(page, { allow }));
      watchOf.set(page, watches.get(page));
      // Playwright bounds its own waits, but not a promise of the page that
      // `evaluate` waits for.
      const evaluate = page.evaluate.bind(page);
      page.evaluate = (run, argument) => limited(evaluate(run, argument), 'page.evaluate');
      t.after(() => finish(page));
      return page;
    },
    finish,
    // Every page still watched, as `finish` does each.
    async finishAll() {
      for (const page of [...watches.keys()]) await finish(page);
    },
    async close() {
      await context.close();
      if (!kept) await rm(profile, { recursive: true, force: true });
    },
  };
}

export async function saveScreenshot(page, name) {
  await mkdir(artifactsFolder, { recursive: true });
  const path = join(artifactsFolder, `${name}.png`);
  await page.screenshot({ path, fullPage: true });
  return path;
}
