// The local pages' API of the headless program in Chromium: a page of the
// local API's own origin (http://127.0.0.1:<local_port>) signs in with a
// local access ticket of another bridge of the band, keeps the session
// cookie where the page cannot read it, and opens its live session.

import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, test } from 'node:test';

import { bridgeStatusWhen, certifyBridge } from './support/band-bridge.mjs';
import { launchBrowser } from './support/browser.mjs';
import { startDivadi } from './support/divadi.mjs';

const browserId = randomUUID();
const page = '<!doctype html><html lang="nl"><head><meta charset="utf-8"><title>lokaal</title></head><body></body></html>';

let divadi;
let bridge;
let browser;
let origin;

before(async () => {
  divadi = await startDivadi({ env: { DIVADI_BROWSER_TEST_BIND: '127.0.0.1:0' } });
  bridge = await certifyBridge(divadi, { ticketFor: browserId });
  const port = await bridgeStatusWhen(divadi, (status) => status.local_port, 'local pages listening');
  origin = `http://127.0.0.1:${port}`;
  browser = await launchBrowser();
  // The blank page comes from the browser's route, so it has no address of
  // its own; everything it asks for reaches the program.
  await browser.context.grantPermissions(['local-network-access'], { origin });
  await browser.context.route(`${origin}/blank`, (route) =>
    route.fulfill({ status: 200, headers: { 'Content-Type': 'text/html' }, body: page }),
  );
});

after(async () => {
  await browser?.close();
  await divadi?.stop();
});

// In the page: sign in, read the status, open the live session up to ready.
async function signInAndGoLive(ticket) {
  const opened = await fetch('/local/session', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ ticket }),
  });
  const session = await opened.json();
  const cookie = document.cookie;
  const status = await (await fetch('/local/status')).json();
  const live = await new Promise((resolve, reject) => {
    const socket = new WebSocket(`ws://${location.host}/local/ws`);
    const seen = [];
    socket.onmessage = (event) => {
      const message = JSON.parse(event.data);
      seen.push(message);
      if (message.type === 'challenge') socket.send(JSON.stringify({ type: 'auth-local' }));
      else {
        socket.close();
        resolve(seen);
      }
    };
    socket.onerror = () => reject(new Error('lokale sessie geweigerd'));
  });
  return { status: opened.status, session, cookie, authenticated: status.authenticated, live };
}

test('a page of the local pages signs in with a ticket and opens its live session', async (t) => {
  const tab = await browser.newPage(t);
  await tab.goto(`${origin}/blank`);
  const got = await tab.evaluate(signInAndGoLive, bridge.ticket);
  assert.equal(got.status, 200, JSON.stringify(got.session));
  assert.deepEqual(got.session, { authenticated: true, member: null, ready: true, service: 'setlist', writable: false });
  assert.equal(got.cookie, '', 'the session cookie is HttpOnly');
  assert.equal(got.authenticated, true);
  const [challenge, ready] = got.live;
  assert.equal(challenge.protocol, 'divadi-local-browser-1');
  assert.equal(challenge.bridge, bridge.id);
  assert.equal(ready.type, 'ready', JSON.stringify(ready));
  assert.equal(ready.service, 'setlist');
});
