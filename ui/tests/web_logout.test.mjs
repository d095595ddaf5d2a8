// The web logout in Chromium, on a page of the test's own origin: the
// question names what would be lost, every window of the browser address
// freezes, the data go, and a local page whose device cannot be reached
// keeps the logout pending until the device signs the cookie off.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser } from './support/browser.mjs';
import { modulePage, serveModules } from './support/module-site.mjs';

const origin = 'https://web.divadi.test';
const texts = {
  done: 'Deze webapps zijn op dit browseradres uitgelogd. Bibliotheek, profielen en instellingen op de server blijven bewaard. Andere browseradressen en toestellen worden afzonderlijk afgemeld.',
  localKept: 'De lokale sessiecookie kon niet worden afgemeld. Blijf op deze pagina en probeer opnieuw zodra het bandtoestel bereikbaar is.',
  library: 'De lokale bibliotheek wordt verwijderd, inclusief wijzigingen die nog niet gedeeld zijn.',
  profiles: 'Er staan lokale profielwijzigingen of herstelgegevens op dit toestel.',
};

let browser;
// How the sign-off paths answer (null: unreachable), and what they got.
let signOff = { '/api/bandapp/v1/web/logout': 200, '/local/logout': 200 };
let signedOff = [];

before(async () => {
  browser = await launchBrowser();
  await serveModules(browser.context, origin, modulePage('logout'), async (route, path) => {
    if (!Object.hasOwn(signOff, path)) return false;
    signedOff.push(path);
    if (signOff[path] === null) await route.abort('connectionrefused');
    else await route.fulfill({ status: signOff[path], headers: { 'Content-Type': 'application/json' }, body: '{}' });
    return true;
  });
});

after(async () => {
  await browser?.close();
});

// A window with the records of database `name` and the logout installed;
// `window.frozen` counts the page's freeze steps.
async function openWindow(t, name, { localMode = false, allow } = {}) {
  const tab = await browser.newPage(t, { allow });
  await tab.goto(origin + '/');
  await tab.evaluate(
    async ([database, local]) => {
      const [{ Storage }, { installWebLogout }] = await Promise.all([import('/web/storage.js'), import('/web/web-logout.js')]);
      const storage = new Storage(database);
      window.frozen = 0;
      installWebLogout({ storage, localMode: local, freeze: () => (window.frozen += 1) });
      window.t = { storage };
    },
    [name, localMode],
  );
  return tab;
}

// Answers the dialog's text and accepts it.
function confirming(tab) {
  return new Promise((resolve) => {
    tab.once('dialog', (dialog) => {
      resolve(dialog.message());
      dialog.accept();
    });
  });
}

async function logOut(tab) {
  const question = confirming(tab);
  await tab.evaluate(() => {
    document.getElementById('webLogoutSettings').open = true;
  });
  await tab.click('#webLogout');
  return question;
}

const message = (tab, expected) =>
  tab.waitForFunction((wanted) => document.getElementById('webLoggedOutMessage')?.textContent === wanted, expected);

// The records left in database `name`, read past the app's storage (which
// refuses all work once logged out).
const recordsLeft = (tab, name) =>
  tab.evaluate(
    (database) =>
      new Promise((resolve, reject) => {
        const opening = indexedDB.open(database);
        opening.onerror = () => reject(opening.error);
        opening.onsuccess = () => {
          const db = opening.result;
          const counting = db.transaction('records').objectStore('records').count();
          counting.onsuccess = () => {
            db.close();
            resolve(counting.result);
          };
        };
      }),
    name,
  );

test('a logout asks first, freezes the other window and wipes what the web apps keep', async (t) => {
  signOff = { '/api/bandapp/v1/web/logout': 200, '/local/logout': 200 };
  signedOff = [];
  const first = await openWindow(t, 'divadi-logout-a');
  const second = await openWindow(t, 'divadi-logout-a');
  await first.evaluate(async () => {
    await window.t.storage.update('setlist', () => ({ raw: '{}' }));
    localStorage.setItem('setlist.reader', '1');
    localStorage.setItem('divadi-access-setlist', 'x');
    localStorage.setItem('elders', 'blijft');
    localStorage.setItem('member-profile:band:Anna', JSON.stringify({ dirty: [{ id: 'p1' }] }));
    sessionStorage.setItem('divadi-auto-follow-attempt', '{}');
  });

  const question = await logOut(first);
  assert.ok(question.includes(`\n\n${texts.library}\n${texts.profiles}\n\n`), question);
  await message(first, texts.done);
  await message(second, texts.done);
  assert.equal(await second.evaluate(() => window.frozen), 1);
  assert.equal(await first.evaluate(() => window.frozen), 1);
  assert.deepEqual(signedOff, ['/api/bandapp/v1/web/logout']);
  // The other window's storage refuses from now on.
  const refused = await second.evaluate(() => window.t.storage.get('setlist').then(() => 'read', () => 'refused'));
  assert.equal(refused, 'refused');
  assert.equal(await recordsLeft(first, 'divadi-logout-a'), 0);
  const left = await first.evaluate(() => ({ local: Object.keys(localStorage).sort(), session: Object.keys(sessionStorage) }));
  assert.deepEqual(left.session, []);
  assert.deepEqual(left.local.filter((key) => key !== 'divadi-web-logout'), ['elders']);
  assert.match(await first.evaluate(() => localStorage.getItem('divadi-web-logout')), /^complete:\d+-0\.\d+/);
  for (const tab of [first, second]) assert.equal(await tab.locator('#webLoggedOutLogin').isEnabled(), true);
});

test('a cancelled question changes nothing', async (t) => {
  const tab = await openWindow(t, 'divadi-logout-b');
  await tab.evaluate(() => window.t.storage.update('setlist', () => ({ raw: '{}' })));
  tab.once('dialog', (dialog) => dialog.dismiss());
  await tab.evaluate(() => {
    document.getElementById('webLogoutSettings').open = true;
  });
  await tab.click('#webLogout');
  assert.equal(await tab.evaluate(() => window.t.storage.get('setlist').then((record) => record.raw)), '{}');
  assert.equal(await tab.locator('#webLoggedOut').count(), 0);
  assert.equal(await tab.evaluate(() => window.frozen), 0);
});

test('a local page whose device is away wipes its data and waits to sign the cookie off', async (t) => {
  signOff = { '/api/bandapp/v1/web/logout': 200, '/local/logout': null };
  signedOff = [];
  const tab = await openWindow(t, 'divadi-logout-c', { localMode: true, allow: [/local\/logout/] });
  await tab.evaluate(() => window.t.storage.update('bridge-setlist', () => ({ grant: null })));
  await logOut(tab);
  await message(tab, texts.localKept);
  assert.equal(await recordsLeft(tab, 'divadi-logout-c'), 0);
  assert.equal(await tab.locator('#webLoggedOutLogin').isDisabled(), true);
  assert.equal(await tab.locator('#webLoggedOutRetry').isVisible(), true);
  assert.match(await tab.evaluate(() => localStorage.getItem('divadi-web-logout')), /^pending:/);

  signOff['/local/logout'] = 200;
  await tab.click('#webLoggedOutRetry');
  await message(tab, texts.done);
  assert.equal(await tab.locator('#webLoggedOutLogin').isEnabled(), true);
  assert.equal(await tab.locator('#webLoggedOutRetry').isVisible(), false);
  assert.deepEqual(signedOff, ['/local/logout', '/local/logout']);
});
