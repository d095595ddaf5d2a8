// The device bridge session in Chromium against a loopback stand-in of a
// band device's bridge (python3-websockets over TLS): pairing by code, a
// reload that signs in by the stored grant, the device stopped and back,
// and a faulty bridge's table of refusals.

import assert from 'node:assert/strict';
import { randomBytes, randomUUID } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchBrowser, reloadWatched } from './support/browser.mjs';
import { bridgeCertificate, startStandIn } from './support/bridge-stand-in.mjs';

const sources = join(dirname(fileURLToPath(import.meta.url)), '..', 'src');
const origin = 'https://web.divadi.test';
const page = '<!doctype html><html lang="nl"><head><meta charset="utf-8"><title>brug</title></head><body></body></html>';
const band = { root: randomBytes(32).toString('hex'), namespace: 'band-test', token: randomBytes(32).toString('hex') };
// Another device of the band, as the maker's directory lists it.
const listed = randomUUID();
const directory = {
  protocol: 'divadi-browser-directory-1', root: band.root, namespace: band.namespace, service: 'setlist',
  endpoints: [{
    id: listed, host: `${listed}.setlist.divadi.local`, port: 17770, root: band.root, namespace: band.namespace, service: 'setlist',
    name: 'Drums', local_http_port: 17775, lan_ipv4: ['192.168.1.30'], public_key_hash: 'cd'.repeat(32),
  }],
};

let certificate;

before(async () => {
  certificate = await bridgeCertificate();
});

after(async () => {
  await certificate?.remove();
});

async function bridgeBrowser() {
  const browser = await launchBrowser({ args: certificate.flags });
  // A page of the maker's site reaches the band's devices on the LAN only
  // with the user's leave.
  await browser.context.grantPermissions(['local-network-access'], { origin });
  const headers = { 'Content-Security-Policy': "default-src 'self'; connect-src 'self' wss://*.divadi.local:*" };
  await browser.context.route(`${origin}/**`, async (route) => {
    const path = new URL(route.request().url()).pathname;
    if (path === '/') return route.fulfill({ status: 200, headers: { ...headers, 'Content-Type': 'text/html' }, body: page });
    if (path === '/api/bandapp/v1/browser/directory') {
      return route.fulfill({ status: 200, headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(directory) });
    }
    const match = /^\/(web|shell|lib)\/([a-z-]+\.js)$/.exec(path);
    if (!match) return route.fulfill({ status: 404, body: '' });
    const body = await readFile(join(sources, match[1], match[2]));
    return route.fulfill({ status: 200, headers: { ...headers, 'Content-Type': 'text/javascript' }, body });
  });
  return browser;
}

// The page with a storage and a bridge for "setlist" on `window.t`.
async function openBridge(tab) {
  await tab.goto(origin + '/');
  await tab.evaluate(async () => {
    const [{ Storage }, { Bridge }, rules] = await Promise.all([
      import('/web/storage.js'),
      import('/web/bridge.js'),
      import('/web/bridge-rules.js'),
    ]);
    const storage = new Storage();
    window.t = { storage, bridge: new Bridge(storage, 'setlist', { name: () => 'Testtelefoon' }), rules };
  });
}

function pairingFragment(id, port, token = band.token) {
  const code = [2, 'setlist', id, port, band.root, band.namespace, token, Math.floor(Date.now() / 1000) + 600];
  return '#koppelen=' + Buffer.from(JSON.stringify(code)).toString('base64url');
}

const pair = (tab, fragment) =>
  tab.evaluate((text) => {
    const code = window.t.rules.pairingFragment(text, 'setlist');
    return window.t.bridge.pair(code).then(
      () => ({ ready: window.t.bridge.ready, features: window.t.bridge.features, writable: window.t.bridge.writable }),
      (error) => ({ error: error.message }),
    );
  }, fragment);

const state = (tab) => tab.evaluate(() => ({ ready: window.t.bridge.ready, error: window.t.bridge.error }));

test('a paired browser signs in again by its grant and survives the device going away', async (t) => {
  const id = randomUUID();
  let device = await startStandIn(certificate, { id, ...band });
  const browser = await bridgeBrowser();
  t.after(async () => {
    await browser.close();
    await device.stop();
  });
  const tab = await browser.newPage(t, { allow: [/divadi\.local/] });
  await openBridge(tab);
  assert.deepEqual(await pair(tab, pairingFragment(id, device.port)), { ready: true, features: ['agenda-1'], writable: false });
  assert.deepEqual(await tab.evaluate(() => window.t.bridge.request('state', {})), { path: 'state', seq: 1 });
  // Once ready, the maker's directory adds the band's other device.
  const endpoints = () => tab.evaluate(() => window.t.storage.get('bridge-setlist').then((r) => r.endpoints.map((e) => [e.id, e.port, e.local_http_port ?? null])));
  while ((await endpoints()).length < 2) await new Promise((resolve) => setTimeout(resolve, 50));
  assert.deepEqual(await endpoints(), [[id, device.port, null], [listed, 17770, 17775]]);
  const record = await tab.evaluate(() => window.t.storage.get('bridge-setlist'));
  assert.equal(JSON.parse(record.grant.payload).namespace, band.namespace);

  // A reload finds the stored endpoint and proves the key for the grant.
  await reloadWatched(tab);
  await openBridge(tab);
  assert.equal(await tab.evaluate(() => window.t.bridge.reconnect()), true);
  assert.deepEqual(await tab.evaluate(() => window.t.bridge.request('song/select', { id: 'x' })), { path: 'song/select', seq: 1 });

  // The device stops: the session fails; back on its port, it reconnects
  // and the record is as it was.
  const port = device.port;
  await device.stop();
  await tab.waitForFunction(() => !window.t.bridge.ready);
  assert.deepEqual(await state(tab), { ready: false, error: 'Lokale brug niet verbonden.' });
  assert.equal(await tab.evaluate(() => window.t.bridge.request('state').catch((error) => error.message)), 'De lokale brug is offline.');
  assert.equal(await tab.evaluate(() => window.t.bridge.reconnect()), false);
  device = await startStandIn(certificate, { id, ...band, port });
  assert.equal(await tab.evaluate(() => window.t.bridge.reconnect()), true);
  assert.deepEqual((await tab.evaluate(() => window.t.storage.get('bridge-setlist'))).grant, record.grant);
  assert.deepEqual(device.requests, []);
});

// [fault, what pairing answers, or null when it pairs and the request fails].
const faults = [
  ['nonce63', 'De brugidentiteit klopt niet.'],
  ['writable', 'Brugrechten gewijzigd.'],
  ['huge', null],
];

test('a faulty bridge is refused', async (t) => {
  const browser = await bridgeBrowser();
  t.after(() => browser.close());
  for (const [fault, refusal] of faults) {
    const id = randomUUID();
    const device = await startStandIn(certificate, { id, ...band, fault });
    try {
      const tab = await browser.newPage(t, { allow: [/divadi\.local/] });
      await openBridge(tab);
      await tab.evaluate(() => window.t.storage.logoutRecords());
      const paired = await pair(tab, pairingFragment(id, device.port));
      if (refusal) {
        assert.deepEqual(paired, { error: refusal }, fault);
        assert.deepEqual(await state(tab), { ready: false, error: refusal }, fault);
        continue;
      }
      assert.equal(paired.ready, true, fault);
      const failure = await tab.evaluate(() => window.t.bridge.request('state').catch((error) => error.message));
      assert.equal(failure, 'Verbinding onderbroken. De opdracht wordt niet opnieuw verstuurd.', fault);
      assert.deepEqual(await state(tab), { ready: false, error: 'Brugbericht te groot.' }, fault);
      await browser.finish(tab);
    } finally {
      await device.stop();
    }
  }
});

// A request the device never answers is given up at 12 s, the socket
// closes, and reconnecting does not send it again.
test('a request without a reply is refused at 12 s and not resent', async (t) => {
  const id = randomUUID();
  const device = await startStandIn(certificate, { id, ...band, fault: 'silent' });
  const browser = await bridgeBrowser();
  t.after(async () => {
    await browser.close();
    await device.stop();
  });
  const tab = await browser.newPage(t, { allow: [/divadi\.local/] });
  await tab.clock.install();
  await openBridge(tab);
  assert.equal((await pair(tab, pairingFragment(id, device.port))).ready, true);
  // From here the page's time moves only when the test moves it.
  await tab.clock.pauseAt((await tab.evaluate(() => Date.now())) + 1000);
  await tab.evaluate(() => {
    window.answer = window.t.bridge.request('song/select', { id: 'x' }).then(() => 'answered', (error) => error.message);
  });
  while (device.requests.length === 0) await new Promise((resolve) => setTimeout(resolve, 20));
  await tab.clock.runFor(11_900);
  assert.deepEqual(await state(tab), { ready: true, error: '' });
  await tab.clock.runFor(200);
  assert.equal(await tab.evaluate(() => window.answer), 'Geen bevestiging ontvangen. De opdracht wordt niet herhaald.');
  assert.deepEqual(await state(tab), { ready: false, error: 'Geen bevestiging ontvangen. De opdracht wordt niet herhaald.' });
  assert.equal(await tab.evaluate(() => window.t.bridge.reconnect()), true);
  assert.equal(device.requests.length, 1);
});
