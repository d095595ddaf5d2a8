// The LAN copy's first script, in Chromium: the page marks itself as the
// browser copy and reports a browser entry that could not be fetched.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { launchBrowser, watchErrors } from './support/browser.mjs';

const ui = join(dirname(fileURLToPath(import.meta.url)), '..');
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };

let out;
let server;
let origin;
let browser;

// The built LAN copy on a loopback port; files it lacks answer 404.
before(async () => {
  out = await mkdtemp(join(tmpdir(), 'divadi-lan-page-'));
  await promisify(execFile)(process.execPath, [join(ui, 'build.mjs'), out]);
  server = createServer(async (request, response) => {
    const path = new URL(request.url, 'http://x').pathname;
    const file = normalize(join(out, 'web', path === '/' ? 'index.html' : path));
    try {
      const bytes = await readFile(file);
      response.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' });
      response.end(bytes);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await new Promise((resolve) => server?.close(resolve));
  if (out) await rm(out, { recursive: true, force: true });
});

// Without the browser entry the start-error box gets the loading text;
// other missing files (here the icon and manifest) are not reported.
test('missing browser entry is reported', async () => {
  const page = await browser.context.newPage();
  const errors = watchErrors(page);
  await page.addInitScript(() => {
    window.reported = [];
    window.DivadiCompat = { showError: (error) => window.reported.push(error.message) };
  });
  await page.goto(origin + '/');
  // The compatibility script may bring its own box in place of the stand-in.
  const reported = () => {
    const box = document.getElementById('webStartupError');
    const all = window.reported.concat(box ? [box.textContent] : []);
    return all.length ? all : null;
  };
  const reports = await (await page.waitForFunction(reported)).jsonValue();
  assert.equal(reports.length, 1);
  assert.match(reports[0], /Browsercode kon niet worden geladen/);
  assert.equal(await page.evaluate(() => window.DIVADI_LOCAL_SETLIST), true);
  assert.deepEqual(errors, []);
});
