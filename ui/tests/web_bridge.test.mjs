// The band device's own browser bridge in Chromium: the headless program
// on a test address (DIVADI_BROWSER_TEST_BIND) with a band certificate
// installed by bridge/install-certificate, its root trusted through a fresh
// HOME's NSS database and its host names taken to loopback. Health loads
// without a certificate error; only a test origin of 127.0.0.1 may open
// the session; a page pairs with WebCrypto, works a request and signs in
// again with its grant.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { bridgeHostsToLoopback, certifyBridge, trustingHome } from './support/band-bridge.mjs';
import { launchBrowser } from './support/browser.mjs';
import { startDivadi } from './support/divadi.mjs';
import { showApi } from './support/shell.mjs';

const sources = join(dirname(fileURLToPath(import.meta.url)), '..', 'src');
// The test origins the pages come from; nothing listens there, the
// browser's routes answer.
const allowedOrigin = 'http://127.0.0.1:8080';
const refusedOrigin = 'http://localhost:8080';
const page = '<!doctype html><html lang="nl"><head><meta charset="utf-8"><title>brug</title></head><body></body></html>';

let divadi;
let bridge;
let home;
let browser;

before(async () => {
  divadi = await startDivadi({ env: { DIVADI_BROWSER_TEST_BIND: '127.0.0.1:0' } });
  bridge = await certifyBridge(divadi);
  home = await trustingHome(bridge.root);
  browser = await launchBrowser({ args: [bridgeHostsToLoopback], env: home.env });
  for (const origin of [allowedOrigin, refusedOrigin]) {
    // Routed pages come from no address, so their reach into loopback needs
    // the user's leave: the bridge alone decides which origin may come in.
    await browser.context.grantPermissions(['local-network-access'], { origin });
    await browser.context.route(`${origin}/**`, async (route) => {
      const path = new URL(route.request().url()).pathname;
      if (path === '/') return route.fulfill({ status: 200, headers: { 'Content-Type': 'text/html' }, body: page });
      const match = /^\/(web|lib)\/([a-z-]+\.js)$/.exec(path);
      if (!match) return route.fulfill({ status: 404, body: '' });
      const body = await readFile(join(sources, match[1], match[2]));
      return route.fulfill({ status: 200, headers: { 'Content-Type': 'text/javascript' }, body });
    });
  }
});

after(async () => {
  await browser?.close();
  await home?.remove();
  await divadi?.stop();
});

const sessionUrl = () => `wss://${bridge.host}:${bridge.port}/v1/ws`;

// The code of a new pairing link, as the QR code carries it.
async function pairingCode() {
  const { url } = await showApi(divadi, 'bridge/pair', {});
  const fragment = url.split('#koppelen=')[1];
  return JSON.parse(Buffer.from(fragment, 'base64url').toString())[6];
}

test('health loads under the band root without a certificate error', async (t) => {
  const tab = await browser.newPage(t);
  const response = await tab.goto(`https://${bridge.host}:${bridge.port}/v1/health`);
  assert.equal(response.status(), 200);
  assert.equal(new URL(tab.url()).protocol, 'https:');
  assert.ok(await response.json());
});

// Answers the first message of a new session, or "geweigerd" when the
// bridge does not let the page's origin in.
const firstMessage = (url) =>
  new Promise((resolve) => {
    const socket = new WebSocket(url);
    socket.onmessage = (event) => {
      resolve(JSON.parse(event.data));
      socket.close();
    };
    socket.onerror = () => resolve('geweigerd');
  });

test('a page of 127.0.0.1 opens a session, one of localhost cannot', async (t) => {
  const allowed = await browser.newPage(t);
  await allowed.goto(`${allowedOrigin}/`);
  const challenge = await allowed.evaluate(firstMessage, sessionUrl());
  assert.equal(challenge.type, 'challenge');
  assert.equal(challenge.protocol, 'divadi-browser-1');

  const refusal = /^console error: WebSocket connection to 'wss:.*' failed: .*Unexpected response code: 403/;
  const refused = await browser.newPage(t, { allow: [refusal] });
  await refused.goto(`${refusedOrigin}/`);
  assert.equal(await refused.evaluate(firstMessage, sessionUrl()), 'geweigerd');
});

// In the page: a WebCrypto P-256 key pairs with `code`, proves, works a
// request; then the page signs in again with the grant it kept.
async function pairAndReturn({ url, code }) {
  const { proofText } = await import('/web/bridge-rules.js');
  const base64 = (buffer) => btoa(String.fromCharCode(...new Uint8Array(buffer)));
  const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, '0')).join('');
  const text = new TextEncoder();
  const key = await crypto.subtle.generateKey({ name: 'ECDSA', namedCurve: 'P-256' }, false, ['sign']);
  const publicKey = base64(await crypto.subtle.exportKey('raw', key.publicKey));

  const open = () =>
    new Promise((resolve, reject) => {
      const socket = new WebSocket(url);
      const waiting = [];
      const arrived = [];
      socket.onmessage = (event) => {
        const value = JSON.parse(event.data);
        if (waiting.length) waiting.shift()(value);
        else arrived.push(value);
      };
      socket.onerror = () => reject(new Error('webbrug geweigerd'));
      socket.onopen = () =>
        resolve({
          next: () => (arrived.length ? Promise.resolve(arrived.shift()) : new Promise((r) => waiting.push(r))),
          send: (value) => socket.send(JSON.stringify(value)),
          close: () => socket.close(),
        });
    });
  const signIn = async (first) => {
    const session = await open();
    const challenge = await session.next();
    session.send(first);
    const prove = await session.next();
    const grantHash = hex(await crypto.subtle.digest('SHA-256', text.encode(prove.grant.payload)));
    const proof = await crypto.subtle.sign(
      { name: 'ECDSA', hash: 'SHA-256' },
      key.privateKey,
      text.encode(proofText({ bridge: challenge.bridge, epoch: challenge.epoch, nonce: challenge.nonce, grantHash })),
    );
    session.send({ proof: base64(proof) });
    return { session, epoch: challenge.epoch, grant: prove.grant, ready: await session.next() };
  };
  const work = async ({ session, epoch }, path) => {
    session.send({ seq: 1, epoch, id: crypto.randomUUID(), path, body: {} });
    const reply = await session.next();
    session.close();
    return reply;
  };

  const paired = await signIn({
    type: 'pair', token: code, browser: crypto.randomUUID(), public_key: publicKey, name: 'Testtelefoon',
  });
  const first = { ready: paired.ready, reply: await work(paired, 'library/exchange') };
  const again = await signIn({ type: 'auth', grant: paired.grant });
  return { first, again: { ready: again.ready, reply: await work(again, 'activity/touch') } };
}

test('a page pairs by code with a WebCrypto key and signs in again with its grant', async (t) => {
  const tab = await browser.newPage(t);
  await tab.goto(`${allowedOrigin}/`);
  const { first, again } = await tab.evaluate(pairAndReturn, { url: sessionUrl(), code: await pairingCode() });
  assert.equal(first.ready.type, 'ready', JSON.stringify(first.ready));
  assert.equal(first.ready.writable, true);
  assert.equal(first.reply.type, 'reply');
  assert.equal(first.reply.ok, true, JSON.stringify(first.reply));
  assert.equal(again.ready.type, 'ready', JSON.stringify(again.ready));
  assert.deepEqual(again.reply.value, { sleeping: false });
});
