// Debian's Chromium driven by playwright-core, one fresh profile per launch.

import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');

// Where screenshots go: $DIVADI_TEST_ARTIFACTS, else test-artifacts/ in the
// source tree.
export const artifactsFolder = process.env.DIVADI_TEST_ARTIFACTS || join(repo, 'test-artifacts');

// Without the background-networking flags Chromium keeps trying hosts that
// this machine cannot reach.
const flags = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

// A browser with its own empty profile; `close` removes the profile too.
export async function launchBrowser() {
  const profile = await mkdtemp(join(tmpdir(), 'divadi-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.DIVADI_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: flags,
    viewport: { width: 480, height: 900 },
  });
  return {
    context,
    async close() {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

// Collects the page's uncaught errors, so that a test can show there were none.
export function watchErrors(page) {
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  return errors;
}

export async function saveScreenshot(page, name) {
  await mkdir(artifactsFolder, { recursive: true });
  const path = join(artifactsFolder, `${name}.png`);
  await page.screenshot({ path, fullPage: true });
  return path;
}
