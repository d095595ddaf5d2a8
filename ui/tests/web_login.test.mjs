// The web apps' band-password login in Chromium, against a login service of
// the test's own on the page's origin: the silent first attempt, the
// password, the member choice, a bad member list, and no form for a browser
// that already holds its access.

import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { after, before, test } from 'node:test';

import { launchBrowser } from './support/browser.mjs';
import { modulePage, serveModules } from './support/module-site.mjs';

const origin = 'https://web.divadi.test';
const root = randomBytes(32).toString('hex');
const namespace = 'band-login';
const members = ['Anna', 'Bram'];

let browser;
// What the service answers next, by the request's body; and what it got.
let answer = () => ({ status: 401, body: { error: 'Wachtwoord onjuist' } });
let requests = [];

function grantReply(request, member) {
  const claims = {
    browser: request.browser_id, public_key: request.public_key, service: request.service, namespace,
    member: 'library', writable: false, expires: Math.floor(Date.now() / 1000) + 86_400,
  };
  return {
    protocol: 'divadi-web-password-1', root, namespace, endpoints: [], member,
    grant: { payload: JSON.stringify(claims), signature: '', certificate: '', intermediate: '' },
    local_ticket: null,
  };
}

before(async () => {
  browser = await launchBrowser();
  await serveModules(browser.context, origin, modulePage('login'), async (route, path) => {
    if (path !== '/api/bandapp/v1/web/login') return false;
    const request = JSON.parse(route.request().postData());
    requests.push(request);
    const { status, body } = answer(request);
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
