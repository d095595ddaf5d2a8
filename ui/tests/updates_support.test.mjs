// The update banner and panel, the consent cards of band requests and the
// start-point help, in Chromium with the shipped scripts over a stand-in
// command bridge that answers and records each native call.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { readPage } from '../page.mjs';
import { launchBrowser } from './support/browser.mjs';
import { fixturePage, origin, serveFixtures } from './support/fixture-site.mjs';

const body = `
<header class="top-bar">
  <button type="button" id="helpButton" data-startpunt-help aria-label="Hulp">?</button>
</header>
<main><button type="button" id="behind">ACHTER</button></main>
<div id="settingsWorkspace"></div>`;

const scripts = ['startpunt-help-content.js', 'startpunt-help.js', 'support-ui.js', 'app-updates.js'];
const pages = {
  '/updates.html': fixturePage({ styles: ['style.css', 'startpunt-help.css', 'app-updates.css', 'support-ui.css'], scripts, body }),
  // The LAN page without its browser entry: the test stands in for `DivadiWeb`.
  '/lan.html': (await readPage('web')).replace(/^\s*<script type="module" src="setlist.js"><\/script>\n/m, ''),
};

const release = {
  app: 'zezododa', platform: 'linux', version: '9.0.0', url: 'https://divadi.nl/downloads/DIVADI_zezododa_9.0.0.zip',
  size: 1572864, sha256: 'a'.repeat(64),
};
const savedPath = '/home/ann/Downloads/DIVADI Updates/zezododa/DIVADI_zezododa_9.0.0.zip';
// The native download's reply for `args.confirmedRelease`, with `changes`.
const downloadReply = (changes = '') =>
  `const release = { ...args.confirmedRelease, path: '${savedPath}' }; ` +
  `return { version: release.version, path: release.path, release, size: release.size, alreadyDownloaded: false${changes} };`;

// Runs before the page's scripts: `window.nativeCalls` records each call,
// `window.nativeAnswers[command]` answers it (a function of the arguments).
function standInBridge(answers) {
  window.nativeCalls = [];
  window.nativeAnswers = {};
  for (const [command, text] of Object.entries(answers)) window.nativeAnswers[command] = new Function('args', text);
  window.DivadiNative = {
    invoke(command, args) {
      window.nativeCalls.push({ command, args });
      const answer = window.nativeAnswers[command];
      if (!answer) return Promise.reject(new Error('onbekend: ' + command));
      try {
        return Promise.resolve(answer(args));
      } catch (error) {
        return Promise.reject(error);
      }
    },
  };
}

const baseAnswers = {
  app_update_info: "return { app: 'zezododa', platform: 'linux', current: '0.9.56', status: 'idle' };",
  support_api: "if (args.input.op === 'pending') return []; return { ok: true };",
  app_update_open: 'return null;',
};

async function openFixture(t, answers) {
  const page = await browser.newPage(t);
  await page.addInitScript(standInBridge, { ...baseAnswers, ...answers });
  await page.clock.install();
  await page.goto(`${origin}/updates.html`);
  await page.evaluate(() => {
    for (const panel of document.querySelectorAll('#settingsWorkspace details')) panel.open = true;
  });
  return page;
}

// Every text the panel line shows, in order, kept in `window.statusLines`.
const recordStatusLines = (page) =>
  page.evaluate(() => {
    window.statusLines = [];
    const line = document.getElementById('updateStatus');
    new MutationObserver((records) => {
      for (const record of records) for (const node of record.addedNodes) window.statusLines.push(node.textContent);
    }).observe(line, { childList: true });
  });
const statusLines = (page) => page.evaluate(() => window.statusLines);

const calls = (page, command) =>
  page.evaluate((name) => window.nativeCalls.filter((call) => call.command === name).map((call) => call.args), command);
const textOf = (page, id) => page.evaluate((name) => document.getElementById(name).textContent, id);
const hidden = (page, id) => page.evaluate((name) => document.getElementById(name).classList.contains('hidden'), id);

let browser;

before(async () => {
  browser = await launchBrowser();
  await serveFixtures(browser.context, pages);
});

after(() => browser?.close());

// The first check 8 s after start shows the banner; the download asks the
// user first, sends the release exactly as shown, and MAP OPENEN follows.
test('a new release shows a banner and downloads only once confirmed', async (t) => {
  const page = await openFixture(t, {
    app_update_check: `return { status: 'available', current: '0.9.56', release: ${JSON.stringify(release)} };`,
    app_update_download: downloadReply(),
  });
  await recordStatusLines(page);
  assert.equal(await hidden(page, 'updateBanner'), true);
  await page.clock.runFor(8000);
  await page.waitForFunction(() => !document.getElementById('updateBanner').classList.contains('hidden'));
  assert.equal(await textOf(page, 'updateBannerText'), 'Nieuwe versie 9.0.0 beschikbaar. 1.5 MB.');
  assert.deepEqual(await calls(page, 'app_update_check'), [{ force: false }]);
  assert.equal(await textOf(page, 'updateStatus'), 'Versie 0.9.56 · Nieuwe versie 9.0.0 beschikbaar. 1.5 MB.');

  const questions = [];
  page.once('dialog', (dialog) => {
    questions.push(dialog.message());
    dialog.dismiss();
  });
  await page.click('#updateBannerDownload');
  await page.waitForFunction(() => window.nativeCalls.filter((call) => call.command === 'app_update_check').length === 2);
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
  assert.match(questions[0], /^Versie 9\.0\.0 downloaden \(1\.5 MB\)\?/);
  assert.deepEqual(await calls(page, 'app_update_download'), []);

  page.once('dialog', (dialog) => dialog.accept());
  await page.click('#updateBannerDownload');
  await page.waitForFunction(() => document.getElementById('updateAction').textContent === 'MAP OPENEN');
  assert.deepEqual(await calls(page, 'app_update_download'), [{ confirmedRelease: release, confirmed: true }]);
  assert.deepEqual((await statusLines(page)).slice(-3), [
    'Versie 0.9.56 · Update downloaden…',
    'Versie 0.9.56 · Updatebestand controleren…',
    `Versie 0.9.56 · Versie 9.0.0 is gedownload naar ${savedPath}. Kies MAP OPENEN om de map te bekijken; start het bestand zelf.`,
  ]);
  assert.equal(await hidden(page, 'updateBanner'), true);
  assert.equal(
    await textOf(page, 'updateStatus'),
    'Versie 0.9.56 · Versie 9.0.0 is gedownload naar /home/ann/Downloads/DIVADI Updates/zezododa/DIVADI_zezododa_9.0.0.zip. Kies MAP OPENEN om de map te bekijken; start het bestand zelf.',
  );
  await page.click('#updateAction');
  await page.waitForFunction(() => window.nativeCalls.some((call) => call.command === 'app_update_open'));
});

// A download reply that names anything but the confirmed release is not
// taken as downloaded: no folder to open, the banner stays.
test('a download reply of another release is not called downloaded', async (t) => {
  for (const changes of [", version: '9.0.1'", ', size: 1', ", release: { ...release, sha256: 'b'.repeat(64) }", ', release: args.confirmedRelease', ", path: ''"]) {
    const page = await openFixture(t, {
      app_update_check: `return { status: 'available', current: '0.9.56', release: ${JSON.stringify(release)} };`,
      app_update_download: downloadReply(changes),
    });
    await recordStatusLines(page);
    page.on('dialog', (dialog) => dialog.accept());
    await page.click('#updateCheck');
    await page.waitForFunction(() => !document.getElementById('updateBanner').classList.contains('hidden'));
    await page.click('#updateBannerDownload');
    await page.waitForFunction(() => window.nativeCalls.some((call) => call.command === 'app_update_download'));
    await page.waitForFunction(() => window.statusLines.at(-1) === 'Versie 0.9.56 · Update niet beschikbaar');
    assert.equal((await statusLines(page)).at(-2), 'Versie 0.9.56 · Updatebestand controleren…', changes);
    assert.equal(await textOf(page, 'updateAction'), 'DOWNLOAD UPDATE', changes);
    await page.close();
  }
});

// A release whose file is not one of ours is never offered, and LATER
// hides the banner until a forced check.
test('an odd release is not offered and LATER waits for a forced check', async (t) => {
  const page = await openFixture(t, {
    app_update_check: `return { status: 'available', current: '0.9.56', release: { ...${JSON.stringify(release)}, url: window.offerUrl || '${release.url}' } };`,
  });
  await page.evaluate(() => (window.offerUrl = 'https://divadi.nl/downloads/DIVADI_zezododa_9.0.0.pkg'));
  await page.clock.runFor(8000);
  await page.waitForFunction(() => window.nativeCalls.some((call) => call.command === 'app_update_check'));
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
  assert.equal(await hidden(page, 'updateBanner'), true);
  assert.equal(await hidden(page, 'updateAction'), true);

  await page.evaluate(() => (window.offerUrl = null));
  await page.click('#updateCheck');
  await page.waitForFunction(() => !document.getElementById('updateBanner').classList.contains('hidden'));
  await page.click('#updateBannerLater');
  assert.equal(await hidden(page, 'updateBanner'), true);
  await page.click('#updateCheck');
  await page.waitForFunction(() => !document.getElementById('updateBanner').classList.contains('hidden'));
});

// A request of another band device gets a card within 3 s; only the user's
// answer goes out, and a card whose request is gone goes too.
test('consent cards answer band requests only on the user choice', async (t) => {
  const page = await openFixture(t, {
    support_api:
      "if (args.input.op === 'pending') return { requests: window.openRequests || [] }; if (args.input.op === 'answer') return { state: 'answered' }; return {};",
  });
  await page.evaluate(() => (window.openRequests = [{ request_id: 'r1', member: '<b>Bram</b>' }, { id: 'r2' }]));
  await page.clock.runFor(3000);
  await page.waitForFunction(() => document.querySelectorAll('.support-card').length === 2);
  const titles = await page.evaluate(() => [...document.querySelectorAll('.support-card h2')].map((node) => node.textContent));
  assert.deepEqual(titles, ['<b>Bram</b> vraagt de diagnose van dit toestel', 'Beheer vraagt de diagnose van dit toestel']);
  assert.equal(await page.evaluate(() => document.querySelector('.support-card b')), null);
  assert.equal(await page.evaluate(() => document.querySelector('.support-card').getAttribute('role')), 'alertdialog');
  const answers = () => calls(page, 'support_api').then((list) => list.filter((args) => args.input.op === 'answer'));
  assert.deepEqual(await answers(), []);

  await page.click('.support-card:first-child button:has-text("STUREN")');
  await page.waitForFunction(() => document.querySelectorAll('.support-card').length === 1);
  assert.deepEqual(await answers(), [{ input: { op: 'answer', request_id: 'r1', send: true } }]);

  await page.evaluate(() => (window.openRequests = []));
  await page.clock.runFor(3000);
  await page.waitForFunction(() => document.querySelectorAll('.support-card').length === 0);
  assert.equal((await answers()).length, 1);
});

// The help keeps the keyboard: focus starts on SLUIT, Tab cycles, Escape
// closes it alone and gives focus back to the button.
test('the help dialog traps focus and returns it', async (t) => {
  const page = await openFixture(t, {});
  await page.evaluate(() => {
    window.escapesBehind = 0;
    document.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') window.escapesBehind += 1;
    });
  });
  await page.click('#helpButton');
  const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.textContent.trim());
  assert.equal(await focused(), 'fqhelpClose');
  assert.equal(await page.evaluate(() => document.body.classList.contains('fqhelp-open')), true);
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'fqhelpLink');
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(), 'Een andere scène op de X32');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'fqhelpClose');
  await page.evaluate(() => document.getElementById('behind').focus());
  assert.equal(await focused(), 'fqhelpClose');
  assert.equal(await textOf(page, 'fqhelpStatus'), 'Voor het volledige Startpunt heb je internet nodig.');
  await page.keyboard.press('Escape');
  assert.equal(await hidden(page, 'fqhelpBackdrop'), true);
  assert.equal(await focused(), 'helpButton');
  assert.equal(await page.evaluate(() => window.escapesBehind), 0);
});

// The LAN page, as shipped, with the support script its start loads: the
// help opens and its link leaves for the start page in a tab; nothing asks
// the desktop's commands, even with a bridge of that name present; the web
// report tells what the browser runtime says of the band.
test('the LAN page has the help and the web report, and no native support', async (t) => {
  const page = await browser.newPage(t);
  await page.addInitScript(standInBridge, baseAnswers);
  await page.addInitScript(() => {
    window.DivadiWeb = { supportStatus: () => ({ band_connected: true, error: '' }) };
  });
  await page.goto(`${origin}/lan.html`);
  await page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const script = Object.assign(document.createElement('script'), { src: 'support-ui.js', onload: resolve, onerror: reject });
        document.body.append(script);
      }),
  );
  await page.click('header [data-startpunt-help]');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'fqhelpClose');
  const link = await page.evaluate(() => {
    const node = document.getElementById('fqhelpLink');
    return [node.href, node.target];
  });
  assert.deepEqual(link, ['https://divadi.nl/start', '_blank']);
  await page.keyboard.press('Escape');

  const refused = await page.evaluate(() => window.DivadiSupport.request({ detail: 'diagnose', device: '' }).catch((error) => error.message));
  assert.equal(refused, 'Deze diagnose vraagt de app op dit toestel.');
  const report = await page.evaluate(() => {
    window.DivadiSupport.remember(new Error('Fout bij 192.168.1.20:17768 verbinding'));
    return window.DivadiSupport.webReport({ online: true });
  });
  assert.deepEqual(report.apps[0].logs, ['Fout bij [weggefilterd] verbinding']);
  assert.equal(report.apps[0].mirl.status, 'Verbonden met de band');
  assert.equal(report.apps[0].version, '0.9.56');
  assert.deepEqual(await page.evaluate(() => window.nativeCalls), []);
  assert.equal(await page.locator('#supportPanel, #updatesPanel, #updateBanner').count(), 0);
});
