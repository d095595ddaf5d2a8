// The web apps' band-password login in Chromium, against a login service of
// the test's own on the page's origin: the silent first attempt, the
// password, the member choice, a bad member list, no form for a browser
// that already holds its access, and the grant's renewal, whose proof the
// service checks.

import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { after, before, test } from 'node:test';

import { launchBrowser } from './support/browser.mjs';
import { modulePage, serveModules } from './support/module-site.mjs';
import { grantReply as bandGrant, renewalProven } from './support/password-service.mjs';

const origin = 'https://web.divadi.test';
const root = randomBytes(32).toString('hex');
const namespace = 'band-login';
const members = ['Anna', 'Bram'];

let browser;
// What the service answers next, by the request's body; and what it got.
let answer = () => ({ status: 401, body: { error: 'Wachtwoord onjuist' } });
let requests = [];
let renewal = () => ({ status: 500, body: {} });

const grantReply = (request, member, days) => bandGrant(request, { root, namespace, member, days });

before(async () => {
  browser = await launchBrowser();
  await serveModules(browser.context, origin, modulePage('login'), async (route, path) => {
    const service = { '/api/bandapp/v1/web/login': answer, '/api/bandapp/v1/web/renew': renewal }[path];
    if (!service) return false;
    const request = JSON.parse(route.request().postData());
    requests.push(request);
    const { status, body } = service(request);
    await route.fulfill({ status, headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
    return true;
  });
});

after(async () => {
  await browser?.close();
});

// A page with storage and the login on `window.t`; `window.access` is the
// running login's answer.
// Each test keeps its records in a database of its own.
let opened = 0;
async function openLogin(t, options) {
  const tab = await browser.newPage(t, options);
  await tab.goto(origin + '/');
  opened += 1;
  await tab.evaluate(async (name) => {
    const [{ Storage }, { ensureWebAccess }] = await Promise.all([import('/web/storage.js'), import('/web/login-form.js')]);
    const storage = new Storage(name);
    window.t = { storage, ensureWebAccess };
  }, `divadi-login-test-${opened}`);
  requests = [];
  return tab;
}

const status = (tab) => tab.locator('#webLoginStatus');

test('the silent attempt, the password and the member choice end in stored access', async (t) => {
  answer = (request) => {
    if (request.password !== 'geheim') return { status: 401, body: { error: 'Wachtwoord onjuist' } };
    if (!request.member) return { status: 200, body: { choose_member: true, members } };
    return { status: 200, body: grantReply(request, request.member) };
  };
  const tab = await openLogin(t, { allow: [/web\/login/] });
  await tab.evaluate(() => {
    window.access = window.t.ensureWebAccess(window.t.storage, 'setlist');
  });
  await tab.waitForFunction(() => document.getElementById('webLoginStatus')?.textContent === 'Vul het bandwachtwoord in.');
  assert.equal(await tab.locator('#webLoginScreen h1').textContent(), 'Zezododa');
  // Nothing is stored yet, so there is nothing to go back to.
  assert.equal(await tab.locator('#webLoginSaved').isVisible(), false);
  assert.equal(requests[0].password, '');

  await tab.fill('#webLoginPassword', 'fout');
  await tab.click('#webLoginSubmit');
  await tab.waitForFunction(() => document.getElementById('webLoginStatus').textContent === 'Wachtwoord onjuist');
  await tab.fill('#webLoginPassword', 'geheim');
  await tab.click('#webLoginSubmit');
  await tab.waitForFunction(() => document.getElementById('webLoginSubmit').textContent === 'OPEN ZEZODODA');
  assert.equal(await status(tab).textContent(), 'Ingelogd. Kies jouw naam voor je persoonlijke instellingen.');
  assert.deepEqual(await tab.locator('#webLoginMember option').allTextContents(), members);
  // The password stays filled in but out of sight: the name is what is asked.
  assert.equal(await tab.locator('#webLoginPassword').isVisible(), false);
  await tab.selectOption('#webLoginMember', 'Bram');
  await tab.click('#webLoginSubmit');
  assert.equal(await tab.evaluate(() => window.access), true);
  assert.equal(await tab.locator('#webLoginScreen').count(), 0);
  assert.deepEqual(requests.at(-1), {
    password: 'geheim', browser_id: requests[0].browser_id, public_key: requests[0].public_key, service: 'setlist', member: 'Bram',
  });
  const stored = await tab.evaluate(async () => ({
    password: await window.t.storage.get('web-password-setlist'),
    bridge: await window.t.storage.get('bridge-setlist'),
    follow: await window.t.storage.get('web-follow'),
  }));
  assert.equal(stored.password.member, 'Bram');
  assert.equal(stored.password.certificate, `/api/bandapp/v1/browser/profile/${root}.mobileconfig`);
  assert.equal(stored.bridge.root, root);
  assert.equal(stored.follow.enabled, true);

  // Now the browser holds its access: without force no form and no request.
  const asked = requests.length;
  assert.equal(await tab.evaluate(() => window.t.ensureWebAccess(window.t.storage, 'setlist')), false);
  assert.equal(requests.length, asked);
  assert.equal(await tab.locator('#webLoginScreen').count(), 0);
});

test('a member list of 21 names is refused and nothing is stored', async (t) => {
  answer = () => ({ status: 200, body: { choose_member: true, members: Array.from({ length: 21 }, (_, i) => `Lid ${i}`) } });
  const tab = await openLogin(t);
  await tab.evaluate(() => {
    window.access = window.t.ensureWebAccess(window.t.storage, 'setlist', { force: true });
  });
  await tab.waitForFunction(() => document.getElementById('webLoginStatus')?.textContent === 'De lijst met bandleden klopt niet.');
  assert.equal(await tab.locator('#webLoginMember').isVisible(), false);
  assert.equal(await tab.evaluate(() => window.t.storage.get('web-password-setlist')), null);
});

test('a grant is renewed only in its last 30 days, or by force, with a proof of the browser key', async (t) => {
  const tab = await openLogin(t, { allow: [/web\/renew/] });
  const identity = await tab.evaluate(() => window.t.storage.identity().then(({ id, public_key }) => ({ browser_id: id, public_key })));
  const request = { ...identity, service: 'setlist' };
  // Stores a grant of `days` the way a login does.
  const grantFor = (days) =>
    tab.evaluate(async (reply) => {
      const { commitWebAccess } = await import('/web/password-access.js');
      const storage = window.t.storage;
      const own = await storage.identity();
      await commitWebAccess(storage, 'setlist', own, await storage.get('bridge-setlist'), reply);
    }, grantReply(request, 'Anna', days));
  const renew = (force) =>
    tab.evaluate((given) => import('/web/password-access.js').then(({ renewWebAccess }) => renewWebAccess(window.t.storage, 'setlist', { force: given })), force);
  const expires = () => tab.evaluate(() => window.t.storage.get('web-password-setlist').then((record) => record.expires));

  await grantFor(31);
  requests = [];
  assert.equal(await renew(false), false);
  assert.deepEqual(requests, []);

  renewal = (body) => (renewalProven(body) ? { status: 200, body: grantReply(request, 'Anna', 365) } : { status: 403, body: {} });
  assert.equal(await renew(true), true);
  assert.equal(requests.length, 1);
  assert.ok((await expires()) > Date.now() / 1000 + 300 * 86_400);

  await grantFor(29);
  requests = [];
  assert.equal(await renew(false), true);
  assert.equal(requests.length, 1);
  assert.match(requests[0].nonce, /^[0-9a-f-]{36}$/);

  // A refused renewal keeps the stored access as it was.
  await grantFor(29);
  const before = await expires();
  renewal = () => ({ status: 500, body: {} });
  assert.equal(await renew(false), false);
  assert.equal(await expires(), before);
});
