// The page shell in Chromium against the real headless program: the library
// is built through the program's own actions, the page is the desktop copy
// the program serves.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, saveScreenshot } from './support/browser.mjs';
import { startDivadi } from './support/divadi.mjs';
import { addItems, libraryFile, openPage, pauseAhead, settled, state, withDivadi } from './support/shell.mjs';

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

async function buildLibrary(divadi) {
  await addItems(divadi, { songs, sets: [gig] });
}

function text(page, selector) {
  return page.locator(selector).innerText();
}

async function songRows(page) {
  return page.locator('#songs > .song-chunk > *').evaluateAll((rows) =>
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
  test('set choice and the song list with breaks', async (t) => {
    const page = await openPage(t, browser, divadi);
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
  });

  // The next song is the one after the current, wrapping from the last to
  // the first; previous, next and the arrow keys step through the set.
  test('stepping through the set with wrap-around', async (t) => {
    const page = await openPage(t, browser, divadi);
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
  });

  // A second press on the same song within 450 ms opens the reader with its
  // lyrics once the first selection came through, and selects nothing more;
  // a later second press, or one from the keyboard, is a selection of its
  // own and opens nothing. Time between presses runs on the page's clock.
  test('double press opens the reader', async (t) => {
    const timed = await launchBrowser();
    const page = await timed.newPage(t);
    t.after(() => timed.close());
    await page.clock.install();
    await page.goto(divadi.pageUrl);
    await page.waitForFunction(() => !document.getElementById('setSelect').disabled);
    await settled(page);
    await pauseAhead(page);
    let selections = 0;
    page.on('request', (request) => {
      if (request.url().endsWith('/invoke/show_api') && JSON.parse(request.postData() || '{}').path === 'song/select') selections += 1;
    });
    const selected = () =>
      page.waitForResponse((response) => JSON.parse(response.request().postData() || '{}').path === 'song/select');
    const idle = () => page.waitForFunction(() => !document.getElementById('next').disabled);
    const readerShown = () => page.locator('#lyricsPanel').evaluate((e) => !e.classList.contains('hidden'));

    const cases = [
      { index: 0, gap: 400, opens: true },
      { index: 1, gap: 450, opens: true },
      { index: 2, gap: 451, opens: false },
      { index: 0, gap: 500, opens: false },
      { index: 1, gap: 0, keyboard: true, opens: false },
    ];
    for (const { index, gap, keyboard, opens } of cases) {
      const name = `${keyboard ? 'keyboard' : 'pointer'}, ${gap} ms`;
      const button = page.locator(`#songs button.song[data-index="${index}"]`);
      const press = () => (keyboard ? button.press('Enter') : button.click());
      await page.clock.runFor(1000);
      const before = selections;
      let answered = selected();
      await press();
      await answered;
      await idle();
      await page.clock.runFor(gap);
      if (!opens) answered = selected();
      await press();
      if (opens) {
        await page.waitForFunction(() => !document.getElementById('lyricsPanel').classList.contains('hidden'));
        assert.equal(selections - before, 1, name);
        assert.equal(await text(page, '#title'), songs[index].title, name);
        await page.keyboard.press('Escape');
      } else {
        await answered;
        await idle();
        assert.equal(selections - before, 2, name);
        assert.equal(await readerShown(), false, name);
      }
    }

    await page.clock.runFor(1000);
    await page.click('#songs button.song[data-index="0"]');
    await page.click('#songs button.song[data-index="0"]');
    await page.waitForFunction(() => !document.getElementById('lyricsPanel').classList.contains('hidden'));
    assert.equal(await text(page, '#lyricsText'), 'Eerste regel\nTweede regel');
    assert.equal(await text(page, '#readerNextTitle'), 'Beta');
    assert.ok(await page.evaluate(() => document.body.classList.contains('modal-open')));
    await saveScreenshot(page, 'page-shell-reader');

    await page.keyboard.press('Escape');
    assert.equal(await readerShown(), false);
    assert.ok(await page.evaluate(() => !document.body.classList.contains('modal-open')));
  });

  // The panel opens on the gear, each tab shows only its workspace under its
  // title, arrow keys move between tabs cyclically, Escape closes.
  test('workspace panel and its tabs', async (t) => {
    const page = await openPage(t, browser, divadi);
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
  });

  // A rename goes to the library and the page confirms it; the identity
  // line shows platform, model and the id's end.
  test('device rename', async (t) => {
    const page = await openPage(t, browser, divadi);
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
  });

  // A song change leaves the song list as it was built; a list whose titles
  // changed is built again, with the new title.
  test('the song list is rebuilt only when what it shows changed', async (t) => {
    const page = await openPage(t, browser, divadi);
    const tag = () => page.evaluate(() => document.querySelectorAll('#songs button.song').forEach((b) => (b.kept = true)));
    const kept = () => page.evaluate(() => [...document.querySelectorAll('#songs button.song')].map((b) => b.kept === true));
    const rename = async (title) => {
      const heads = (await state(divadi)).item_heads[`song:${ids.gamma}`];
      await divadi.invoke('show_api', { path: 'song/edit', body: { song: { ...songs[2], title }, heads } });
    };
    await page.click('#songs button.song[data-index="0"]');
    await page.waitForFunction(() => document.getElementById('title').textContent === 'Alpha');
    await settled(page);
    await tag();
    await stepAndWait(page, '#next', 'Beta');
    await settled(page);
    assert.deepEqual(await kept(), [true, true, true]);

    await rename('Gamma Twee');
    try {
      await stepAndWait(page, '#next', 'Gamma Twee');
      await settled(page);
      assert.deepEqual(await kept(), [false, false, false]);
      assert.deepEqual((await songRows(page)).filter((row) => row.kind.startsWith('song')).map((row) => row.text), ['1 Alpha', '2 Beta', '3 Gamma Twee']);
      assert.equal(await page.locator('#songs button.song.active').getAttribute('data-index'), '2');
    } finally {
      await rename('Gamma');
    }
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
  test('first start', async (t) => {
    await withDivadi(t, browser, {}, async (divadi, open) => {
      const page = await open();
      assert.ok(await page.evaluate(() => document.body.classList.contains('first-run')));
      assert.ok(await page.locator('#firstLibrary').isVisible());
      assert.ok(!(await page.locator('section.now').isVisible()));
      assert.ok(!(await page.locator('#openLibrary').isVisible()));
    });
  });

  // The host's device name loses its control characters before it is cut
  // to 40 characters.
  test('device name from an Android host', async (t) => {
    const name = 'Telefoon\tvan de bassist met een veel te lange naam!';
    await withDivadi(t, browser, {}, async (divadi, open) => {
      const page = await open(() => {
        window.DivadiSetlistAndroid = {
          deviceInfo: () =>
            JSON.stringify({ name: 'Telefoon\tvan de bassist met een veel te lange naam!', platform: 'android', model: 'Pixel 7' }),
        };
      });
      await page.waitForFunction(() => document.getElementById('deviceIdentification').textContent !== '');
      const identity = (await state(divadi)).identity;
      assert.equal(identity.name, name.replace('\t', '').slice(0, 40));
      assert.equal(identity.platform, 'android');
      assert.equal(identity.model, 'Pixel 7');
    });
  });

  // A set without songs offers its editor and leaves nothing to step to.
  test('empty set', async (t) => {
    await withDivadi(t, browser, {}, async (divadi, open) => {
      await buildLibrary(divadi);
      const empty = { id: '55555555-5555-4555-8555-555555555555', name: 'Leeg', songs: [], breaks: [] };
      await divadi.invoke('show_api', { path: 'set/save', body: { set: empty, heads: [] } });
      await divadi.invoke('show_api', { path: 'set/select', body: { id: empty.id } });
      const page = await open();
      assert.ok(await page.locator('#emptySet').isVisible());
      assert.ok(await page.locator('#editActiveSet').isVisible());
      assert.equal(await page.locator('#songs > *').count(), 0);
      for (const id of ['#previous', '#next', '#readerPrevious', '#readerNext']) assert.ok(await page.locator(id).isDisabled(), id);
      assert.equal(await page.getAttribute('#next', 'aria-label'), 'Volgende');
      assert.equal(await text(page, '#nextTitle'), '');
    });
  });

  // A long list is laid out in chunks of rows: every row is there once, in
  // the program's order, and the marks move across the edge of a chunk.
  test('a long list keeps its rows and marks across chunks', async (t) => {
    await withDivadi(t, browser, {}, async (divadi, open) => {
      const songs = Array.from({ length: 120 }, (_, i) => ({ title: `Nummer ${String(i + 1).padStart(3, '0')}` }));
      await divadi.invoke('show_api', { path: 'library/import_songs', body: { songs } });
      const view = await state(divadi);
      const titles = new Map(view.display_songs.map((song) => [song.id, song.title]));
      const page = await open();
      assert.deepEqual(
        (await songRows(page)).map((row) => row.text),
        view.playback_songs.map((id, index) => `${index + 1} ${titles.get(id)}`),
      );
      const marks = (indices) =>
        page.evaluate(
          (list) => list.map((index) => document.querySelector(`#songs button.song[data-index="${index}"]`).className),
          indices,
        );
      await page.click('#songs button.song[data-index="49"]');
      await page.waitForFunction((title) => document.getElementById('title').textContent === title, titles.get(view.playback_songs[49]));
      assert.deepEqual(await marks([48, 49, 50, 51]), ['song', 'song active', 'song next-song', 'song']);
      await stepAndWait(page, '#next', titles.get(view.playback_songs[50]));
      assert.deepEqual(await marks([48, 49, 50, 51]), ['song', 'song', 'song active', 'song next-song']);
    });
  });

  // A set entry whose song is gone shows "Nummer ontbreekt" and cannot be
  // pressed; without a set the list has no breaks.
  test('missing song in a set and the list without a set', async (t) => {
    const library = await libraryFile({ songs, sets: [gig] }, [`song:${ids.beta}`]);
    await withDivadi(t, browser, { library }, async (divadi, open) => {
      const page = await open();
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
    });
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
  test('presses during an action are dropped', async (t) => {
    const page = await openPage(t, browser, divadi);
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
  });

  // While a step waits for its reply the song list stays as it was painted,
  // but a change of the title colours, which brings no new state, reaches
  // its titles all the same.
  test('a waiting step keeps the song list; new title colours still reach it', async (t) => {
    const page = await openPage(t, browser, divadi);
    const colours = () => page.locator('#songs .song-title').evaluateAll((titles) => titles.map((title) => title.dataset.songColor || ''));
    const kept = () => page.locator('#songs button.song').evaluateAll((rows) => rows.every((row) => row.keptForTest === true));
    assert.deepEqual(await colours(), ['', '', '']);
    await page.locator('#songs button.song').evaluateAll((rows) => rows.forEach((row) => (row.keptForTest = true)));
    const held = await holdSteps(page);
    await page.click('#next');
    await page.waitForFunction(() => document.getElementById('next').disabled);
    await settled(page);
    assert.ok(await kept());
    await page.evaluate(() => window.DivadiSongColors.setInstrument('guitar'));
    await settled(page);
    assert.deepEqual(await colours(), ['white', 'white', 'white']);
    held.release();
    await page.waitForFunction(() => !document.getElementById('next').disabled);
    await settled(page);
    assert.ok(await kept());
    const current = (await state(divadi)).current;
    assert.equal(await text(page, '#title'), songs.find((song) => song.id === current).title);
    await page.evaluate(() => window.DivadiSongColors.setInstrument('bass'));
  });

  // A request that straddles a sleep of the activity watch is refused with
  // the text for the moment it happened, and nothing is sent after a sleep.
  test('activity epochs refuse requests across a sleep', async (t) => {
    const cases = [
      ['asleep at the press', 'before', 'App gepauzeerd na zes uur; tik om verder te gaan.', 0],
      ['epoch moved while the touch was sent', 'touch', 'De opdracht is vervallen doordat de app pauzeerde. Voer de handeling opnieuw uit.', 0],
      ['epoch moved during the call', 'during', 'De app pauzeerde tijdens de opdracht. Open de app opnieuw en controleer de huidige stand.', 1],
    ];
    for (const [name, moment, message, calls] of cases) {
      const page = await browser.newPage(t);
      await page.addInitScript(() => {
        // `lapse` arms the next touch to end with a changed epoch. The page's
        // own polls ask for the touch too, so `lapseAtNext` arms it in the
        // press on `next` itself, before its handler asks.
        document.addEventListener(
          'click',
          (event) => {
            const watch = window.DivadiActivity;
            if (watch.lapseAtNext && event.target.closest('#next')) watch.lapse = true;
          },
          true,
        );
        window.DivadiActivity = {
          sleeping: false,
          epoch: 0,
          lapse: false,
          lapseAtNext: false,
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
      const isStep = (request) => JSON.parse(request.postData() || '{}').path === 'song/step';
      const sent = moment === 'during' ? page.waitForRequest(isStep) : null;
      if (moment === 'before') await page.evaluate(() => (window.DivadiActivity.sleeping = true));
      if (moment === 'touch') await page.evaluate(() => (window.DivadiActivity.lapseAtNext = true));
      await page.click('#next');
      if (moment === 'during') {
        await page.waitForFunction(() => document.getElementById('next').disabled);
        await sent;
        await page.evaluate(() => (window.DivadiActivity.epoch += 1));
      }
      held.release();
      await page.waitForFunction((expected) => document.getElementById('notice').textContent === expected, message);
      assert.equal(held.count, calls, name);
      const after = (await state(divadi)).current_index;
      assert.equal(after, calls ? (before + 1) % 3 : before, name);
      await browser.finish(page);
    }
  });
});
