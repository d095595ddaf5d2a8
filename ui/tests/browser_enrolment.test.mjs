// The browser web app's enrolment in Chromium: `onboarding.js` and
// `onboarding-scan.js` as the LAN copy ships them, on a page of the maker's
// site, against an onboarding service of this test that checks every
// request's signature. The bridge is a small fake, since what the
// enrolment does with it is disconnect, activate and ask for readiness.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createPublicKey, verify } from 'node:crypto';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { texts as addressTexts, scanTexts } from '../src/onboarding/texts.js';
import { proofText, texts } from '../src/onboarding/enrollment-rules.js';
import { launchBrowser, until } from './support/browser.mjs';
import { lanCopy, makerOrigin, sourceModule } from './support/maker-site.mjs';
import { zbar } from './support/zbar.mjs';

const executable = process.env.DIVADI_EXECUTABLE;
assert.ok(executable, 'DIVADI_EXECUTABLE must name the program');
const copy = lanCopy(executable);
const appPath = '/apps/zezododa/';
const policy = "default-src 'self'; img-src 'self' blob: data:; media-src 'self' blob: mediastream:";
const page = '<!doctype html><html lang="nl"><head><meta charset="utf-8"><title>Zezododa</title></head><body></body></html>';

const requestCode = 'a'.repeat(64);
const invitationCode = 'b'.repeat(64);
const root = 'c'.repeat(64);

let folder;

before(async () => {
  folder = await mkdtemp(join(tmpdir(), 'divadi-enrolment-'));
});

after(async () => {
  await rm(folder, { recursive: true, force: true });
});

// Whether `body` is signed by the browser key it names, for `action`.
function signedFor(action, text) {
  const body = JSON.parse(text);
  assert.deepEqual(Object.keys(body), ['browser_id', 'public_key', 'milliseconds', 'nonce', 'payload', 'proof']);
  const point = Buffer.from(body.public_key, 'base64');
  const key = createPublicKey({
    key: { kty: 'EC', crv: 'P-256', x: point.subarray(1, 33).toString('base64url'), y: point.subarray(33).toString('base64url') },
    format: 'jwk',
  });
  const payloadHash = execFileSync('sha256sum', { input: JSON.stringify(body.payload) }).toString().slice(0, 64);
  const message = proofText({ action, browser: body.browser_id, milliseconds: body.milliseconds, nonce: body.nonce, payloadHash });
  return verify('sha256', Buffer.from(message), { key, dsaEncoding: 'ieee-p1363' }, Buffer.from(body.proof, 'base64'));
}

// The maker's onboarding service: `service.next[action]` answers the next
// request of that action ({ status, body } or a function of the payload);
// every request is kept with whether its signature held.
function fakeService() {
  const service = { calls: [], next: {} };
  service.answer = (action, text) => {
    const signature = signedFor(action, text);
    const body = JSON.parse(text);
    service.calls.push({ action, payload: body.payload, browser: body.browser_id, publicKey: body.public_key, signature });
    const planned = service.next[action] ?? { status: 404, body: '' };
    return typeof planned === 'function' ? planned(body) : planned;
  };
  return service;
}

const json = (value, status = 200) => ({ status, body: JSON.stringify(value) });

// A delivery for the browser that signed `body`.
function delivery(body, { member = 'Anna', browser = body.browser_id } = {}) {
  const claims = { browser, public_key: body.public_key, service: 'setlist', namespace: 'band-1', member, expires: 4_000_000_000 };
  return {
    state: 'approved',
    delivery: {
      grant: { payload: JSON.stringify(claims), signature: 'c2lnbmF0dXVy' },
      root,
      namespace: 'band-1',
      endpoints: [{ id: '0f1e2d3c-4b5a-4968-8776-655443322110', host: '192.168.1.20', port: 17770 }],
      member,
    },
  };
}

async function openBrowser(t) {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const service = fakeService();
  await browser.context.route(`${makerOrigin}/**`, async (route) => {
    const path = new URL(route.request().url()).pathname;
    const send = (type, body) => route.fulfill({ status: 200, headers: { 'Content-Security-Policy': policy, 'Content-Type': type }, body });
    if (path === appPath) return send('text/html', page);
    if (path.startsWith('/api/bandapp/v1/onboarding/')) {
      const { status, body, headers } = await service.answer(path.split('/').pop(), route.request().postData());
      return route.fulfill({ status, headers: { 'Content-Type': 'application/json', ...headers }, body });
    }
    const shipped = /^\/apps\/zezododa\/([a-z-]+\.js)$/.exec(path);
    if (shipped) return send('text/javascript', await readFile(join(copy, shipped[1])));
    const module = await sourceModule(path);
    if (module) return send('text/javascript', module);
    return route.fulfill({ status: 404, body: '' });
  });
  return { browser, service };
}

// A page with the enrolment over this browser's storage and a fake bridge
// (`window.bridge`, whose `readyAfter` says what a reconnect brings); every
// call of the bridge and the app hooks lands in `window.steps`.
async function enrolmentPage(t, browser, { allow } = {}) {
  const tab = await browser.newPage(t, { allow });
  await tab.goto(`${makerOrigin}${appPath}`);
  await tab.evaluate(async () => {
    const { Enrollment } = await import('/apps/zezododa/onboarding.js');
    const { Storage } = await import('/web/storage.js');
    window.steps = [];
    const step = (name) => window.steps.push(name);
    window.storage = new Storage();
    window.bridge = {
      error: '',
      ready: false,
      readyAfter: true,
      disconnect: () => step('disconnect'),
      activate: () => step('activate'),
    };
    const ready = async () => (step('ready'), window.bridge.readyAfter);
    const app = { pause: async () => step('pause'), resume: () => step('resume'), revision: async () => (step('revision'), 'rev-1') };
    window.enrolment = new Enrollment(window.storage, window.bridge, 'setlist', ready, app);
    window.call = (action, body) => window.enrolment.call(action, body).then((ok) => ({ ok }), (error) => ({ err: error.message }));
  });
  return tab;
}

const call = (tab, action, body) => tab.evaluate(([a, b]) => window.call(a, b), [action, body]);
const record = (tab, key) => tab.evaluate(async (k) => (await window.storage.get(k)) ?? null, key);

test('a join request: its QR, a pending poll, the approval taken over and completed', async (t) => {
  const { browser, service } = await openBrowser(t);
  const tab = await enrolmentPage(t, browser);
  await tab.evaluate(() => window.storage.update('setlist', () => ({ snapshot: 'oude bibliotheek' })));
  assert.deepEqual((await call(tab, 'local-status', {})).ok, { configured: false, pending: false, complete: false, host: false });

  service.next.request = json({ id: 'verzoek-1', state: 'pending', expires_at: 1_900_000_000, request: requestCode });
  const started = (await call(tab, 'start', {})).ok;
  assert.deepEqual([started.id, started.state, started.expires_at], ['verzoek-1', 'pending', 1_900_000_000]);
  const svg = join(folder, 'request.svg');
  await writeFile(svg, started.svg);
  execFileSync('rsvg-convert', ['-o', join(folder, 'request.png'), svg]);
  assert.equal(zbar(join(folder, 'request.png')), `${makerOrigin}/k#toestel=${requestCode}`);
  const [request] = service.calls;
  assert.equal(request.signature, true);
  assert.deepEqual(request.payload, { service: 'setlist', version: '0.0.1', name: 'Zezododa', platform: 'Web' });
  assert.equal((await call(tab, 'local-status', {})).ok.pending, true);

  service.next.poll = json({ id: 'verzoek-1', state: 'pending' });
  assert.deepEqual((await call(tab, 'poll', {})).ok, { id: 'verzoek-1', state: 'pending' });
  assert.equal((await record(tab, 'setlist')).snapshot, 'oude bibliotheek');
  assert.deepEqual(await tab.evaluate(() => window.steps), []);

  service.next.poll = (body) => json(delivery(body));
  service.next.complete = json({ ok: true });
  assert.deepEqual((await call(tab, 'poll', {})).ok, { state: 'complete', member: 'Anna', welcome: true });
  assert.deepEqual(await tab.evaluate(() => window.steps), ['pause', 'disconnect', 'activate', 'ready', 'resume', 'revision']);
  const stored = await record(tab, 'bridge-setlist');
  assert.equal(stored.root, root);
  assert.equal(JSON.parse(stored.grant.payload).member, 'Anna');
  assert.equal(await record(tab, 'setlist'), null, 'the old library went with the old link');
  assert.equal((await record(tab, 'web-follow')).enabled, true);
  const complete = service.calls.at(-1);
  assert.deepEqual([complete.action, complete.payload, complete.signature], ['complete', { id: 'verzoek-1', cleaned: true, revision: 'rev-1' }, true]);
  assert.equal(new Set(service.calls.map((c) => c.publicKey)).size, 1, 'one browser key throughout');

  // Done: a later poll asks nothing, a new start is refused.
  const asked = service.calls.length;
  assert.deepEqual((await call(tab, 'poll', {})).ok, { state: 'complete', member: 'Anna' });
  assert.deepEqual(await call(tab, 'start', {}), { err: texts.linked });
  assert.equal(service.calls.length, asked);
  assert.deepEqual((await call(tab, 'local-status', {})).ok, { configured: true, pending: false, complete: true, host: false });
});

test('a scanned invitation is claimed; other addresses are refused before anything is sent', async (t) => {
  const { browser, service } = await openBrowser(t);
  const tab = await enrolmentPage(t, browser);
  for (const [url, error] of [
    [`${makerOrigin}/k#toestel=${requestCode}`, texts.notInvitation],
    [`${makerOrigin}/k?x=1#uitnodiging=${invitationCode}`, addressTexts.invalidAddress],
    [`${makerOrigin}/k#uitnodiging=${invitationCode.slice(1)}`, addressTexts.expiredAddress],
  ]) {
    assert.deepEqual(await call(tab, 'start', { url }), { err: error }, url);
  }
  assert.deepEqual(await call(tab, 'poll', {}), { err: texts.scanFirst });
  assert.equal(service.calls.length, 0);

  service.next.claim = json({ id: 'verzoek-2', state: 'pending' });
  const started = (await call(tab, 'start', { url: `${makerOrigin}/k#uitnodiging=${invitationCode}` })).ok;
  assert.deepEqual(started, { id: 'verzoek-2', state: 'pending', expires_at: null });
  assert.deepEqual(service.calls[0].payload, { service: 'setlist', version: '0.0.1', name: 'Zezododa', platform: 'Web', invitation: invitationCode });
});

// Each refusal of an approval leaves storage as it was.
test('approvals that do not fit are refused and change nothing', async (t) => {
  const { browser, service } = await openBrowser(t);
  const tab = await enrolmentPage(t, browser);
  service.next.request = json({ id: 'verzoek-3', state: 'pending', request: requestCode });
  await call(tab, 'start', {});
  const before = await tab.evaluate(async () => JSON.stringify(await window.storage.logoutRecords()));

  service.next.poll = (body) => json(delivery(body, { browser: '11111111-2222-4333-8444-555555555555' }));
  assert.deepEqual(await call(tab, 'poll', {}), { err: texts.otherDevice });
  // A grant that came in by another road since the request was made.
  await tab.evaluate(() => window.storage.update('bridge-setlist', () => ({ grant: { payload: '{"nieuw":true}' } })));
  const renewed = await tab.evaluate(async () => JSON.stringify(await window.storage.logoutRecords()));
  service.next.poll = (body) => json(delivery(body));
  assert.deepEqual(await call(tab, 'poll', {}), { err: texts.renewed });
  assert.equal(await tab.evaluate(async () => JSON.stringify(await window.storage.logoutRecords())), renewed);
  assert.notEqual(renewed, before);
  assert.deepEqual(await tab.evaluate(() => window.steps), []);
});

test('a bridge that does not come up asks to check the certificate; a later poll completes', async (t) => {
  const { browser, service } = await openBrowser(t);
  const tab = await enrolmentPage(t, browser);
  service.next.request = json({ id: 'verzoek-4', state: 'pending', request: requestCode });
  await call(tab, 'start', {});
  service.next.poll = (body) => json(delivery(body, { member: 'Bram' }));
  await tab.evaluate(() => (window.bridge.readyAfter = false));
  assert.deepEqual((await call(tab, 'poll', {})).ok, {
    state: 'certificate',
    message: texts.certificate,
    certificate: `${makerOrigin}/api/bandapp/v1/browser/profile/${root}.mobileconfig`,
  });
  assert.equal(service.calls.at(-1).action, 'poll');
  await tab.evaluate(() => {
    window.bridge.readyAfter = true;
    window.steps.length = 0;
  });
  service.next.complete = json({ ok: true });
  assert.deepEqual((await call(tab, 'poll', {})).ok, { state: 'complete', member: 'Bram', welcome: true });
  // Taken over once: the second poll only connected and completed.
  assert.deepEqual(await tab.evaluate(() => window.steps), ['activate', 'ready', 'resume', 'revision']);
});

test("the service's failures and one call at a time", async (t) => {
  const { browser, service } = await openBrowser(t);
  // The refused answers are the test's own; a refused answer's body is left
  // unread, which Chromium reports as an aborted request.
  const refused = [/(answer|status of) (404|500)\b.*\/onboarding\/request/, /onboarding\/request \(net::ERR_ABORTED\)/];
  const tab = await enrolmentPage(t, browser, { allow: refused });
  const big = 'x'.repeat(256 * 1024);
  for (const [answer, error] of [
    [{ status: 404, body: '' }, texts.missing],
    [{ status: 200, body: JSON.stringify({ id: big }) }, texts.tooLarge],
    [{ status: 200, body: '{"id": "afgebroken' }, texts.unreadable],
    [json({ error: 'Band niet gevonden.' }, 500), 'Band niet gevonden.'],
    [json({}, 500), texts.failed],
  ]) {
    service.next.request = answer;
    assert.deepEqual(await call(tab, 'start', {}), { err: error }, answer.body.slice(0, 40));
  }
  assert.equal(await record(tab, 'onboarding-setlist'), null);
  assert.deepEqual(await call(tab, 'stop', {}), { err: texts.unknownAction });

  let release;
  service.next.request = () => new Promise((resolve) => (release = () => resolve(json({ id: 'verzoek-5', state: 'pending' }))));
  const first = tab.evaluate(() => window.call('start', {}));
  await until(() => release, 'the first start reaches the service');
  assert.deepEqual(await call(tab, 'poll', {}), { err: texts.busy });
  release();
  assert.equal((await first).ok.id, 'verzoek-5');
});

test('the scanner takes an invitation photo and tells what else it sees', async (t) => {
  const { browser } = await openBrowser(t);
  const tab = await browser.newPage(t);
  await tab.goto(`${makerOrigin}${appPath}`);
  await tab.addScriptTag({ url: `${appPath}onboarding-scan.js` });
  await tab.evaluate(() => {
    window.scanned = [];
    window.scanner = window.DivadiOnboardingScan((text) => window.scanned.push(text));
    window.scanner.open();
  });
  // Headless Chromium offers no camera here.
  await tab.waitForFunction((text) => document.getElementById('onboardingScanStatus').textContent === text, scanTexts.noCamera);
  assert.equal(await tab.evaluate(() => document.activeElement.id), 'onboardingScanClose');
  await tab.keyboard.press('Tab');
  assert.equal(await tab.evaluate(() => document.activeElement.id), 'onboardingScanPhoto');
  await tab.keyboard.press('Shift+Tab');
  assert.equal(await tab.evaluate(() => document.activeElement.id), 'onboardingScanClose');

  const invitation = `${makerOrigin}/k#uitnodiging=${invitationCode}`;
  const picture = (text, name) => {
    const path = join(folder, name);
    execFileSync('qrencode', ['-t', 'PNG', '-s', '6', '-o', path, text]);
    assert.equal(zbar(path), text);
    return path;
  };
  const blank = join(folder, 'blank.png');
  execFileSync('sh', ['-c', `pbmmake -white 240 240 | pnmtopng > '${blank}'`]);
  const note = join(folder, 'note.txt');
  await writeFile(note, 'Dit is geen foto.\n');
  for (const [path, text] of [
    [picture(invitation.replace('divadi.nl', 'example.org'), 'elsewhere.png'), addressTexts.invalidAddress],
    [picture(`${makerOrigin}/k#uitnodiging=${'B'.repeat(64)}`, 'upper.png'), addressTexts.expiredAddress],
    [blank, scanTexts.photoNoCode],
    [note, scanTexts.photoUnreadable],
  ]) {
    await tab.setInputFiles('#onboardingScanPhoto', path);
    await tab.waitForFunction((expected) => document.getElementById('onboardingScanStatus').textContent === expected, text);
  }
  assert.deepEqual(await tab.evaluate(() => window.scanned), []);
  await tab.setInputFiles('#onboardingScanPhoto', picture(invitation, 'invitation.png'));
  await tab.waitForFunction(() => window.scanned.length === 1);
  assert.deepEqual(await tab.evaluate(() => window.scanned), [invitation]);
  assert.equal(await tab.evaluate(() => document.getElementById('onboardingScan').open), false);

  // Opened again, Escape closes it.
  await tab.evaluate(() => window.scanner.open());
  await tab.waitForFunction(() => document.getElementById('onboardingScan').open);
  await tab.keyboard.press('Escape');
  await tab.waitForFunction(() => !document.getElementById('onboardingScan').open);
});
