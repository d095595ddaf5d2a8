// The desktop's band access in Chromium: the page is the real headless
// program's, its `onboarding_api` calls go to a fake native host here, which
// answers as the native onboarding does and keeps every call.

import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';

import { launchBrowser } from './support/browser.mjs';
import { startDivadi } from './support/divadi.mjs';
import { openPage } from './support/shell.mjs';

const password = 'geheim-bandwachtwoord';

// The native side's onboarding as far as these screens use it.
function fakeHost() {
  const host = { configured: false, member: '', calls: [] };
  host.answer = ({ action, body }) => {
    host.calls.push({ action, body });
    if (action === 'local-status') return { ok: { configured: host.configured, member: host.member } };
    if (body.password !== password) return { err: 'Bandwachtwoord klopt niet' };
    if (action === 'identity-change' && body.expected_member !== host.member) return { err: 'Andere gebruiker' };
    host.configured = true;
    host.member = body.member;
    return { ok: { member: body.member } };
  };
  return host;
}

async function bandAccessPage(t, browser, divadi) {
  const page = await openPage(t, browser, divadi, () => {
    window.accessChanges = 0;
    window.addEventListener('divadi-access-changed', () => (window.accessChanges += 1));
    window.addEventListener('divadi-song-colors-changed', (event) => (window.colorsMember = event.detail.member));
  });
  await page.waitForSelector('#onboardingSection');
  return page;
}

const text = (page, selector) => page.locator(selector).innerText();
const shown = (page, selector) => page.locator(selector).evaluate((node) => !node.closest('.hidden'));
const actions = (host) => host.calls.map((call) => call.action);

describe('band access', () => {
  let divadi;
  let browser;
  let host;

  before(async () => {
    divadi = await startDivadi();
    browser = await launchBrowser();
    await browser.context.route('**/invoke/onboarding_api', async (route) => {
      const answer = host.answer(JSON.parse(route.request().postData()));
      await route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(answer) });
    });
  });

  after(async () => {
    await browser?.close();
    await divadi?.stop();
  });

  beforeEach(() => {
    host = fakeHost();
  });

  // Without a chosen name nothing is sent and the password is gone; a wrong
  // password shows the native message; the right one signs in, tells the
  // page and shows the access panel.
  test('sign-in', async (t) => {
    const page = await bandAccessPage(t, browser, divadi);
    await page.waitForFunction(() => document.getElementById('onboardingForm'));
    assert.equal(await page.locator('#onboardingSection').evaluate((s) => s.parentNode.id), 'firstLibrary');
    assert.deepEqual(await page.locator('#onboardingMember option').allInnerTexts(), [
      'Kies je naam', 'Anna', 'Bram', 'Femke', 'Joris', 'Sanne',
    ]);

    await page.fill('#onboardingPassword', password);
    await page.click('#onboardingSubmit');
    assert.equal(await text(page, '#onboardingStatus'), 'Kies je naam.');
    assert.equal(await page.inputValue('#onboardingPassword'), '');
    assert.deepEqual(actions(host), ['local-status']);

    await page.selectOption('#onboardingMember', 'Bram');
    await page.fill('#onboardingPassword', 'fout');
    await page.click('#onboardingSubmit');
    await page.waitForFunction(() => document.getElementById('onboardingStatus').textContent === 'Bandwachtwoord klopt niet');
    assert.equal(await page.inputValue('#onboardingPassword'), '');

    await page.fill('#onboardingPassword', password);
    await page.click('#onboardingSubmit');
    await page.waitForFunction(() => document.getElementById('onboardingStatus').textContent === 'Aangemeld als Bram.');
    assert.deepEqual(host.calls.at(-1), { action: 'login', body: { member: 'Bram', password } });
    assert.equal(await page.inputValue('#onboardingPassword'), '');
    assert.equal(await page.evaluate(() => window.accessChanges), 1);
    assert.equal(await shown(page, '#onboardingForm'), false);
    assert.equal(await text(page, '#bandAccessText'), 'Aangemeld als Bram. Je toegang blijft bij updates bewaard.');
    assert.equal(await page.evaluate(() => window.colorsMember), 'Bram');
  });

  // A signed-in device repairs its link with the fixed member, or changes
  // who it is with an identity change that names the member it replaces.
  test('HERSTEL BANDVERBINDING and WIE BEN IK', async (t) => {
    host.configured = true;
    host.member = 'Anna';
    const page = await bandAccessPage(t, browser, divadi);
    await page.waitForFunction(() => !document.getElementById('bandAccess').classList.contains('hidden'));
    assert.equal(await shown(page, '#onboardingForm'), false);
    assert.equal(await text(page, '#bandAccessText'), 'Aangemeld als Anna. Je toegang blijft bij updates bewaard.');

    await page.click('#bandAccessRepair');
    assert.equal(await text(page, '#onboardingSubmit'), 'VERBINDING HERSTELLEN');
    assert.equal(await page.inputValue('#onboardingMember'), 'Anna');
    assert.ok(await page.locator('#onboardingMember').isDisabled());
    assert.equal(
      await text(page, '#onboardingHint'),
      'Meld je opnieuw aan om de bandverbinding te controleren. Je bibliotheek en vaste gebruiker blijven behouden.',
    );
    await page.click('#onboardingCancel');
    assert.equal(await shown(page, '#onboardingForm'), false);
    await page.click('#bandAccessRepair');
    await page.fill('#onboardingPassword', password);
    await page.click('#onboardingSubmit');
    await page.waitForFunction(() => document.getElementById('onboardingStatus').textContent === 'Aangemeld als Anna.');
    assert.deepEqual(host.calls.at(-1), { action: 'login', body: { member: 'Anna', password } });

    await page.click('#bandAccessWhoAmI');
    assert.equal(await text(page, '#onboardingSubmit'), 'BEVESTIG MIJN NAAM');
    assert.equal(await page.locator('#onboardingMember').isDisabled(), false);
    assert.equal(
      await text(page, '#onboardingHint'),
      'Kies jouw naam en vul het bandwachtwoord in. Koppeling, bibliotheek, bewaarde mixes en Beheerrechten blijven behouden.',
    );
    await page.selectOption('#onboardingMember', 'Femke');
    await page.fill('#onboardingPassword', password);
    await page.click('#onboardingSubmit');
    await page.waitForFunction(() => document.getElementById('onboardingStatus').textContent === 'Aangemeld als Femke.');
    assert.deepEqual(host.calls.at(-1), {
      action: 'identity-change',
      body: { member: 'Femke', password, confirm: true, expected_member: 'Anna' },
    });
    assert.equal(await text(page, '#bandAccessText'), 'Aangemeld als Femke. Je toegang blijft bij updates bewaard.');
    assert.equal(await page.evaluate(() => window.accessChanges), 2);

    // The band access that other screens open reads the status first.
    const before = host.calls.length;
    await page.evaluate(() => window.DivadiBandAccess.open());
    assert.deepEqual(actions(host).slice(before), ['local-status']);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'bandAccessRepair');
  });
});
