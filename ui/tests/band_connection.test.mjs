// The band-connection panel of a page from the maker's site, in Chromium:
// the stored local ticket lists the band's devices, and the page moves to a
// device's local page once the device proves itself with a fresh signed
// discovery, never for a stale one. The device's LAN address is answered by
// the test's own routes: nothing leaves the machine.

import assert from 'node:assert/strict';
import { generateKeyPairSync, createHash, randomBytes, randomUUID, sign } from 'node:crypto';
import { after, before, test } from 'node:test';

import { launchBrowser } from './support/browser.mjs';
import { modulePage, serveModules } from './support/module-site.mjs';

const origin = 'https://web.divadi.test';
const device = 'http://192.168.1.20:17775';
const id = randomUUID();
// The same device by its host name, the route a page tries beside its address.
const named = `http://${id}.setlist.divadi.local:17775`;
const root = randomBytes(32).toString('hex');
const namespace = 'band-verbinding';
const { publicKey, privateKey } = generateKeyPairSync('ec', { namedCurve: 'P-256' });
const publicDer = publicKey.export({ type: 'spki', format: 'der' });
const ticket = {
  payload: JSON.stringify({
    version: 1, service: 'setlist', writable: false, member: 'library', namespace,
    expires: Math.floor(Date.now() / 1000) + 3600,
  }),
  signature: 'c2lnbmF0dXVy', certificate: 'certificaat', intermediate: 'tussencertificaat',
};
const record = {
  member: 'Anna', root, namespace, local_ticket: ticket,
  endpoints: [{
    id, host: `${id}.setlist.divadi.local`, port: 17770, service: 'setlist', root, namespace, name: 'Keyboard',
    local_http_port: 17775, lan_ipv4: ['192.168.1.20'], public_key_hash: createHash('sha256').update(publicDer).digest('hex'),
  }],
};

let browser;
// How old the device's discovery says it is, and the nonces it was asked.
let age = 0;
let asked = [];

function discovery(nonce) {
  const payload = JSON.stringify({
    id, issued: Math.floor((Date.now() - age) / 1000), namespace, nonce, protocol: 'divadi-local-discovery-1',
    public_key: publicDer.toString('base64'), root, service: 'setlist',
  });
  const signature = sign('sha256', Buffer.from(`divadi-local-discovery-1\0${payload}`), { key: privateKey, dsaEncoding: 'ieee-p1363' });
  return JSON.stringify({ payload, signature: signature.toString('base64') });
}

before(async () => {
  browser = await launchBrowser();
  await browser.context.grantPermissions(['local-network-access'], { origin });
  await serveModules(browser.context, origin, modulePage('verbinding'), async () => false, `default-src 'self'; connect-src 'self' ${device} ${named}`);
  const answer = async (route) => {
    const address = new URL(route.request().url());
    if (address.pathname === '/local/discover') {
      asked.push(address.searchParams.get('nonce'));
      const body = discovery(address.searchParams.get('nonce'));
      return route.fulfill({
        status: 200,
        headers: { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': origin, 'Content-Length': String(Buffer.byteLength(body)) },
        body,
      });
    }
    return route.fulfill({ status: 200, headers: { 'Content-Type': 'text/html' }, body: '<!doctype html><title>lokaal</title>' });
  };
  for (const address of [device, named]) await browser.context.route(`${address}/**`, answer);
});

after(async () => {
  await browser?.close();
});

// A page of the maker's site holding the password access, with the panel.
async function openPanel(t, database) {
  const tab = await browser.newPage(t);
  await tab.goto(origin + '/');
  await tab.evaluate(
    async ([name, stored]) => {
      const [{ Storage }, { offerLocalMix }] = await Promise.all([import('/web/storage.js'), import('/web/band-connection.js')]);
      const storage = new Storage(name);
      await storage.update('web-password-setlist', () => stored);
      await storage.update('web-follow', () => ({ enabled: true }));
      offerLocalMix(storage, 'setlist', { connected: () => false });
    },
    [database, record],
  );
  return tab;
}

test('a device that proves itself with a fresh discovery gets the page', async (t) => {
  age = 0;
  asked = [];
  const tab = await openPanel(t, 'divadi-band-a');
  await tab.waitForURL(`${device}/#local=*`);
  assert.equal(JSON.parse(decodeURIComponent(new URL(tab.url()).hash.slice('#local='.length))).payload, ticket.payload);
  // Both routes of the device were asked at once, each with its own nonce;
  // the address comes first.
  assert.equal(new Set(asked).size, 2);
  for (const nonce of asked) assert.match(nonce, /^[0-9a-f-]{36}$/);
});

test('a discovery 31 s old leaves the page where it is, with the known devices listed', async (t) => {
  age = 31_000;
  asked = [];
  const tab = await openPanel(t, 'divadi-band-b');
  const status = tab.locator('#localSetlistHandoffStatus');
  await tab.waitForFunction(() => document.querySelectorAll('#localSetlistHandoff a').length === 2);
  while (asked.length < 2) await new Promise((resolve) => setTimeout(resolve, 20));
  await tab.waitForFunction(() => document.getElementById('localSetlistHandoffStatus').textContent === 'Niet verbonden met de band');
  assert.equal(await status.getAttribute('data-state'), 'offline');
  assert.equal(tab.url(), origin + '/');
  assert.deepEqual(await tab.locator('#localSetlistHandoff a').allTextContents(), ['Open Keyboard', 'Open Keyboard via toestelnaam']);
  assert.equal(await tab.locator('#localSetlistHandoff a').first().getAttribute('rel'), 'noreferrer');
});
