// The page shell in Chromium against the real headless program: the library
// is built through the program's own actions, the page is the desktop copy
// the program serves.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { launchBrowser, saveScreenshot, watchErrors } from './support/browser.mjs';
import { startDivadi } from './support/divadi.mjs';

const ids = {
  alpha: '11111111-1111-4111-8111-111111111111',
  beta: '22222222-2222-4222-8222-222222222222',
  gamma: '33333333-3333-4333-8333-333333333333',
  gig: '44444444-4444-4444-8444-444444444444',
};

const songs = [
  { id: ids.alpha, title: 'Alpha', artist: 'De Band', lyrics: 'Eerste regel\nTweede regel' },
  { id: ids.beta, title: 'Beta' },
  { id: ids.gamma, title: 'Gamma' },
];

const gig = {
  id: ids.gig,
  name: 'Optreden',
  songs: [ids.alpha, ids.beta, ids.gamma],
  breaks: [
    { before_index: 1, kind: 'pause', name: 'Pauze', duration_seconds: 905 },
    { before_index: 3, kind: 'set', name: 'Einde', duration_seconds: 0 },
  ],
};

function state(divadi) {
  return divadi.invoke('show_api', { path: 'state', body: {} });
}

async function buildLibrary(divadi) {
  for (const song of songs) await divadi.invoke('show_api', { path: 'song/edit', body: { song, heads: [] } });
  await divadi.invoke('show_api', { path: 'set/save', body: { set: gig, heads: [] } });
}

// Watches a page for uncaught errors and content-policy refusals.
function watchPage(page) {
  const errors = watchErrors(page);
  page.on('console', (message) => {
    if (/Content Security Policy/i.test(message.text())) errors.push(message.text());
  });
  return errors;
}

async function openPage(browser, divadi, init) {
  const page = await browser.context.newPage();
  const errors = watchPage(page);
  if (init) await page.addInitScript(init);
  await page.goto(divadi.pageUrl);
  await page.waitForFunction(() => !document.getElementById('setSelect').disabled);
  return { page, errors };
}

function text(page, selector) {
  return page.locator(selector).innerText();
}

async function songRows(page) {
  return page.locator('#songs > *').evaluateAll((rows) =>
    rows.map((row) => ({
      text: row.children.length ? [...row.children].map((part) => part.textContent).join(' ') : row.textContent,
      kind: row.className,
      unavailable: row.dataset.unavailable === 'true',
      disabled: Boolean(row.disabled),
    })),
  );
}

async function stepAndWait(page, button, title) {
  await page.click(button);
  await page.waitForFunction((expected) => document.getElementById('title').textContent === expected, title);
}

describe('page shell with a set list', () => {
  let divadi;
  let browser;

  before(async () => {
    divadi = await startDivadi();
    await buildLibrary(divadi);
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await divadi?.stop();
  });

  // Choosing a set reaches the library; the list shows its songs, its breaks
  // with their lengths, and the choice offers every set after "Alle nummers".
  test('set choice and the song list with breaks', async () => {
    const { page, errors } = await openPage(browser, divadi);
    assert.equal(await text(page, '#title'), 'Kies een nummer');
    const options = await page.locator('#setSelect option').allInnerTexts();
    assert.deepEqual(options, ['Alle nummers', 'Optreden']);
    assert.ok(await page.locator('#editActiveSet').evaluate((e) => e.classList.contains('hidden')));

    await page.selectOption('#setSelect', ids.gig);
    await page.waitForFunction(() => document.querySelectorAll('#songs .set-break').length === 2);
    assert.equal((await state(divadi)).active_set, ids.gig);
    assert.deepEqual(
      (await songRows(page)).map((row) => row.text),
      ['1 Alpha', 'Pauze · 15:05', '2 Beta', '3 Gamma', 'Einde'],
    );
    assert.ok(await page.locator('#editActiveSet').evaluate((e) => !e.classList.contains('hidden')));
    assert.deepEqual(errors, []);
    await page.close();
  });

  // The next song is the one after the current, wrapping from the last to
  // the first; previous, next and the arrow keys step through the set.
  test('stepping through the set with wrap-around', async () => {
    const { page, errors } = await openPage(browser, divadi);
    await page.click('#songs button.song[data-index="0"]');
    await page.waitForFunction(() => document.getElementById('title').textContent === 'Alpha');
    assert.equal(await text(page, '#nextTitle'), 'Hierna: Beta');
    assert.equal(await page.getAttribute('#next', 'aria-label'), 'Volgende: Beta');

    await stepAndWait(page, '#next', 'Beta');
    await stepAndWait(page, '#next', 'Gamma');
    assert.equal(await text(page, '#nextTitle'), 'Hierna: Alpha');
    assert.equal(await text(page, '#nextButtonTitle'), 'Alpha');
    const marks = await page.locator('#songs button.song').evaluateAll((buttons) =>
      buttons.map((b) => [b.classList.contains('active'), b.classList.contains('next-song'), b.getAttribute('aria-current')]),
    );
    assert.deepEqual(marks, [
      [false, true, null],
      [false, false, null],
      [true, false, 'true'],
    ]);
    await saveScreenshot(page, 'page-shell-main');

    await stepAndWait(page, '#previous', 'Beta');
    await page.locator('body').press('ArrowRight');
    await page.waitForFunction(() => document.getElementById('title').textContent === 'Gamma');
    await page.locator('body').press('ArrowLeft');
    await page.waitForFunction(() => document.getElementById('title').textContent === 'Beta');
    const view = await state(divadi);
    assert.equal(view.current, ids.beta);
    assert.equal(view.current_index, 1);
    assert.deepEqual(errors, []);
    await page.close();
  });

  // Two presses on one song within 450 ms open the reader with its lyrics;
  // presses 500 ms apart are two selections and open nothing.
  test('double press opens the reader', async () => {
    const { page, errors } = await openPage(browser, divadi);
    const selections = [];
    page.on('request', (request) => {
      if (!request.url().endsWith('/invoke/show_api')) return;
      const body = JSON.parse(request.postData() || '{}');
      if (body.path === 'song/select') selections.push(body.body);
    });

    await page.click('#songs button.song[data-index="2"]');
    await sleep(500);
    await page.click('#songs button.song[data-index="2"]');
    await page.waitForFunction(() => document.getElementById('title').textContent === 'Gamma');
    await sleep(100);
    assert.equal(selections.length, 2);
    assert.ok(await page.locator('#lyricsPanel').evaluate((e) => e.classList.contains('hidden')));

    await page.click('#songs button.song[data-index="0"]');
    await page.click('#songs button.song[data-index="0"]');
    await page.waitForFunction(() => !document.getElementById('lyricsPanel').classList.contains('hidden'));
    assert.equal(selections.length, 3);
    assert.equal(await text(page, '#lyricsText'), 'Eerste regel\nTweede regel');
    assert.equal(await text(page, '#readerNextTitle'), 'Beta');
    assert.ok(await page.evaluate(() => document.body.classList.contains('modal-open')));
    await saveScreenshot(page, 'page-shell-reader');

    await page.keyboard.press('Escape');
    assert.ok(await page.locator('#lyricsPanel').evaluate((e) => e.classList.contains('hidden')));
    assert.ok(await page.evaluate(() => !document.body.classList.contains('modal-open')));
    assert.deepEqual(errors, []);
    await page.close();
  });

  // The panel opens on the gear, each tab shows only its workspace under its
  // title, arrow keys move between tabs cyclically, Escape closes.
  test('workspace panel and its tabs', async () => {
    const { page, errors } = await openPage(browser, divadi);
    await page.click('#settings');
    assert.equal(await text(page, '#workspaceTitle'), 'Instellingen');
    assert.ok(await page.evaluate(() => document.body.classList.contains('modal-open')));
    const workspaces = [
      ['library', 'Nummers'],
      ['sets', 'Zezododaen'],
      ['agenda', 'Agenda'],
      ['settings', 'Instellingen'],
    ];
    for (const [group, title] of workspaces) {
      await page.click(`#workspaceTabs [data-tab="${group}"]`);
      assert.equal(await text(page, '#workspaceTitle'), title);
      const visible = await page.locator('[data-workspace]').evaluateAll((all) =>
        all.filter((e) => !e.classList.contains('hidden')).map((e) => e.dataset.workspace),
      );
      assert.deepEqual(visible, [group]);
      assert.equal(await page.getAttribute(`[data-tab="${group}"]`, 'aria-selected'), 'true');
      await saveScreenshot(page, `page-shell-workspace-${group}`);
    }
    await page.keyboard.press('ArrowRight');
    assert.equal(await text(page, '#workspaceTitle'), 'Nummers');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.tab), 'library');
    await page.keyboard.press('End');
    assert.equal(await text(page, '#workspaceTitle'), 'Instellingen');

    await page.keyboard.press('Escape');
    assert.ok(await page.locator('#panel').evaluate((e) => e.classList.contains('hidden')));
    assert.ok(await page.evaluate(() => !document.body.classList.contains('modal-open')));
    assert.equal(await page.evaluate(() => document.activeElement.id), 'settings');
    assert.deepEqual(errors, []);
    await page.close();
  });

  // A rename goes to the library and the page confirms it; the identity
  // line shows platform, model and the id's end.
  test('device rename', async () => {
    const { page, errors } = await openPage(browser, divadi);
    await page.click('#settings');
    await page.locator('#identityPanel > summary').click();
    await page.fill('#installationName', '  Podiumlaptop  ');
    await page.click('#saveDeviceName');
    await page.waitForFunction(() => document.getElementById('deviceNameResult').textContent !== '');
    assert.equal(await text(page, '#deviceNameResult'), 'Apparaatnaam opgeslagen. Koppelingen blijven behouden.');
    const identity = (await state(divadi)).identity;
    assert.equal(identity.name, 'Podiumlaptop');
    assert.equal(await page.inputValue('#installationName'), 'Podiumlaptop');
    assert.equal(await text(page, '#deviceIdentification'), `${identity.platform} · Apparaat-ID: ${identity.id.slice(-8)}`);
    assert.equal(await page.getAttribute('#deviceIdentification', 'title'), identity.id);

    await page.fill('#installationName', '   ');
    await page.click('#saveDeviceName');
    await page.waitForFunction(() => !document.getElementById('deviceNameResult').textContent.startsWith('Apparaatnaam'));
    assert.equal(await text(page, '#deviceNameResult'), 'Geef dit apparaat een naam');
    assert.equal(await text(page, '#notice'), 'Geef dit apparaat een naam');
    assert.equal((await state(divadi)).identity.name, 'Podiumlaptop');
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('page shell edge cases', () => {
  let browser;

  before(async () => {
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
  });

  // An empty library is a first start: the stage regions give way to the
  // first-start box.
  test('first start', async () => {
    const divadi = await startDivadi();
    try {
      const { page, errors } = await openPage(browser, divadi);
      assert.ok(await page.evaluate(() => document.body.classList.contains('first-run')));
      assert.ok(await page.locator('#firstLibrary').isVisible());
      assert.ok(!(await page.locator('section.now').isVisible()));
      assert.ok(!(await page.locator('#openLibrary').isVisible()));
      assert.deepEqual(errors, []);
    } finally {
      await divadi.stop();
    }
  });

  // The host's device name loses its control characters before it is cut
  // to 40 characters.
  test('device name from an Android host', async () => {
    const divadi = await startDivadi();
    try {
      const name = 'Telefoon\tvan de bassist met een veel te lange naam!';
      const init = (given) => {
        window.DivadiSetlistAndroid = {
          deviceInfo: () => JSON.stringify({ name: given, platform: 'android', model: 'Pixel 7' }),
        };
      };
      const page = await browser.context.newPage();
      const errors = watchPage(page);
      await page.addInitScript(init, name);
      await page.goto(divadi.pageUrl);
      await page.waitForFunction(() => document.getElementById('deviceIdentification').textContent !== '');
      const identity = (await state(divadi)).identity;
      assert.equal(identity.name, name.replace('\t', '').slice(0, 40));
      assert.equal(identity.platform, 'android');
      assert.equal(identity.model, 'Pixel 7');
      assert.deepEqual(errors, []);
    } finally {
      await divadi.stop();
    }
  });

  // A set without songs offers its editor and leaves nothing to step to.
  test('empty set', async () => {
    const divadi = await startDivadi();
    try {
      await buildLibrary(divadi);
      const empty = { id: '55555555-5555-4555-8555-555555555555', name: 'Leeg', songs: [], breaks: [] };
      await divadi.invoke('show_api', { path: 'set/save', body: { set: empty, heads: [] } });
      await divadi.invoke('show_api', { path: 'set/select', body: { id: empty.id } });
      const { page, errors } = await openPage(browser, divadi);
      assert.ok(await page.locator('#emptySet').isVisible());
      assert.ok(await page.locator('#editActiveSet').isVisible());
      assert.equal(await page.locator('#songs > *').count(), 0);
      for (const id of ['#previous', '#next', '#readerPrevious', '#readerNext']) assert.ok(await page.locator(id).isDisabled(), id);
      assert.equal(await page.getAttribute('#next', 'aria-label'), 'Volgende');
      assert.equal(await text(page, '#nextTitle'), '');
      assert.deepEqual(errors, []);
    } finally {
      await divadi.stop();
    }
  });

  // A set entry whose song is gone shows "Nummer ontbreekt" and cannot be
  // pressed; without a set the list has no breaks.
  test('missing song in a set and the list without a set', async () => {
    const first = await startDivadi();
    let library;
    try {
      await buildLibrary(first);
      library = JSON.parse(await readFile(join(first.dataFolder, 'library.json'), 'utf8'));
    } finally {
      await first.stop();
    }
    delete library.store.revisions[`song:${ids.beta}`];
    const divadi = await startDivadi({ library });
    try {
      const { page, errors } = await openPage(browser, divadi);
      assert.deepEqual(
        (await songRows(page)).map((row) => row.text),
        ['1 Alpha', '2 Gamma'],
      );
      await page.selectOption('#setSelect', ids.gig);
      await page.waitForFunction(() => document.querySelectorAll('#songs .set-break').length === 2);
      const rows = await songRows(page);
      assert.deepEqual(rows[2], { text: '2 Nummer ontbreekt', kind: 'song', unavailable: true, disabled: true });
      await page.click('#songs button.song[data-index="0"]');
      await page.waitForFunction(() => document.getElementById('title').textContent === 'Alpha');
      assert.equal(await text(page, '#nextTitle'), 'Hierna: Nummer ontbreekt');
      assert.deepEqual(errors, []);
    } finally {
      await divadi.stop();
    }
  });
});

describe('page shell while actions run', () => {
  let divadi;
  let browser;

  before(async () => {
    divadi = await startDivadi();
    await buildLibrary(divadi);
    await divadi.invoke('show_api', { path: 'set/select', body: { id: ids.gig } });
    await divadi.invoke('show_api', { path: 'song/select', body: { id: ids.alpha, index: 0 } });
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await divadi?.stop();
  });

  // Holds every `song/step` call until `release` is called; counts them.
  async function holdSteps(page) {
    const held = { count: 0, waiting: [] };
    await page.route('**/invoke/show_api', async (route) => {
      const body = JSON.parse(route.request().postData() || '{}');
      if (body.path !== 'song/step') return route.continue();
      held.count += 1;
      await new Promise((resolve) => held.waiting.push(resolve));
      return route.continue();
    });
    held.release = () => held.waiting.splice(0).forEach((resolve) => resolve());
    return held;
  }

  // One action at a time: while a step runs the buttons are disabled and a
  // second press is dropped, not queued.
  test('presses during an action are dropped', async () => {
    const { page, errors } = await openPage(browser, divadi);
    const held = await holdSteps(page);
    await page.click('#next');
    await page.waitForFunction(() => document.getElementById('next').disabled);
    assert.ok(await page.locator('#settings').isDisabled());
    assert.ok(await page.locator('#songs button.song[data-index="2"]').isEnabled());
    await page.keyboard.press('ArrowRight');
    held.release();
    await page.waitForFunction(() => !document.getElementById('next').disabled);
    assert.equal(held.count, 1);
    assert.equal(await text(page, '#title'), 'Beta');
    assert.equal((await state(divadi)).current_index, 1);
    assert.deepEqual(errors, []);
    await page.close();
  });

  // A request that straddles a sleep of the activity watch is refused with
  // the text for the moment it happened, and nothing is sent after a sleep.
  test('activity epochs refuse requests across a sleep', async () => {
    const cases = [
      ['asleep at the press', 'before', 'App gepauzeerd na zes uur; tik om verder te gaan.', 0],
      ['epoch moved while the touch was sent', 'touch', 'De opdracht is vervallen doordat de app pauzeerde. Voer de handeling opnieuw uit.', 0],
      ['epoch moved during the call', 'during', 'De app pauzeerde tijdens de opdracht. Open de app opnieuw en controleer de huidige stand.', 1],
    ];
    for (const [name, moment, message, sent] of cases) {
      const page = await browser.context.newPage();
      const errors = watchPage(page);
      await page.addInitScript(() => {
        // `lapse` arms the next touch to end with a changed epoch.
        window.DivadiActivity = {
          sleeping: false,
          epoch: 0,
          lapse: false,
          get ready() {
            if (!this.lapse) return Promise.resolve();
            this.lapse = false;
            return new Promise((resolve) => setTimeout(resolve, 50)).then(() => {
              this.epoch += 1;
            });
          },
          start() {},
          touch() {},
          check() {},
        };
      });
      await page.goto(divadi.pageUrl);
      await page.waitForFunction(() => !document.getElementById('next').disabled);
      const before = (await state(divadi)).current_index;
      const held = await holdSteps(page);
      if (moment === 'before') await page.evaluate(() => (window.DivadiActivity.sleeping = true));
      if (moment === 'touch') await page.evaluate(() => (window.DivadiActivity.lapse = true));
      await page.click('#next');
      if (moment === 'during') {
        await page.waitForFunction(() => document.getElementById('next').disabled);
        while (held.count === 0) await sleep(10);
        await page.evaluate(() => (window.DivadiActivity.epoch += 1));
      }
      held.release();
      await page.waitForFunction((expected) => document.getElementById('notice').textContent === expected, message);
      assert.equal(held.count, sent, name);
      const after = (await state(divadi)).current_index;
      assert.equal(after, sent ? (before + 1) % 3 : before, name);
      assert.deepEqual(errors, [], name);
      await page.close();
    }
  });
});
