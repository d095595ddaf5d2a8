// The browser core as the LAN copy ships it, in Chromium: the glue module
// loads the WebAssembly file next to the page, runs the library, and reports
// a file it cannot load with the answer's status and address.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';

import { launchBrowser } from './support/browser.mjs';

// The program embeds the LAN copy that the build wrote beside it.
const executable = process.env.DIVADI_EXECUTABLE;
assert.ok(executable, 'DIVADI_EXECUTABLE must name the program');
const copy = join(dirname(dirname(executable)), 'ui', 'web');
const origin = 'http://core.divadi.test';
const page = '<!doctype html><html lang="nl"><head><meta charset="utf-8"><base href="/"><title>core</title></head><body></body></html>';

let browser;
let glue;
let wasm;

// How the next page's WebAssembly file is answered.
let answer = { status: 200, type: 'application/wasm' };

before(async () => {
  [glue, wasm] = await Promise.all([readFile(join(copy, 'wasm/divadi_browser_core.js')), readFile(join(copy, 'wasm/divadi_browser_core_bg.wasm'))]);
  browser = await launchBrowser();
  await browser.context.route(`${origin}/**`, (route) => {
    const path = new URL(route.request().url()).pathname;
    const headers = { 'Content-Security-Policy': "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'" };
    if (path === '/') return route.fulfill({ status: 200, headers: { ...headers, 'Content-Type': 'text/html' }, body: page });
    if (path === '/wasm/divadi_browser_core.js') return route.fulfill({ status: 200, headers: { ...headers, 'Content-Type': 'text/javascript' }, body: glue });
    if (path === '/wasm/divadi_browser_core_bg.wasm') {
      return route.fulfill({ status: answer.status, headers: { 'Content-Type': answer.type }, body: answer.status === 200 ? wasm : '' });
    }
    return route.fulfill({ status: 404, body: '' });
  });
});

after(async () => {
  await browser?.close();
});

// Runs in the page: loads the glue and the module, then `steps`.
function loadAndRun() {
  return import('/wasm/divadi_browser_core.js').then(async ({ default: init, BrowserCore }) => {
    try {
      await init();
    } catch (error) {
      return { loadError: error.message };
    }
    const core = new BrowserCore('');
    const id = '11111111-1111-4111-8111-111111111111';
    core.request('song/edit', JSON.stringify({ song: { id, title: 'Alpha' }, heads: [] }));
    const stored = core.snapshot();
    core.free();
    const again = new BrowserCore(stored);
    const titles = JSON.parse(again.request('state', '{}')).songs.map((song) => song.title);
    let refusal = null;
    try {
      again.request('song/nope', '{}');
    } catch (error) {
      refusal = error.message;
    }
    const digest = again.digest();
    again.free();
    return { titles, refusal, digest };
  });
}

test('the core runs the library in the page', async (t) => {
  for (const type of ['application/wasm', 'application/octet-stream']) {
    answer = { status: 200, type };
    const tab = await browser.newPage(t);
    await tab.goto(origin + '/');
    const result = await tab.evaluate(loadAndRun);
    assert.deepEqual(result.titles, ['Alpha'], type);
    assert.equal(result.refusal, 'Onbekende zezododaactie', type);
    assert.match(result.digest, /^[0-9a-f]{64}$/, type);
  }
});

test('a module the server does not give fails with its status and address', async (t) => {
  answer = { status: 503, type: 'text/plain' };
  const tab = await browser.newPage(t, { allow: [/divadi_browser_core_bg\.wasm/] });
  await tab.goto(origin + '/');
  const { loadError } = await tab.evaluate(loadAndRun);
  assert.equal(loadError, `Browserkern kon niet worden geladen (HTTP 503): ${origin}/wasm/divadi_browser_core_bg.wasm`);
});
