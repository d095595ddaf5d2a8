// The reader in Chromium against the real headless program: scrolling on
// Playwright's clock, swipes, font and chords with their preferences, full
// screen, and the lyrics always shown as text.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, saveScreenshot } from './support/browser.mjs';
import { addItems, onClock, pauseAhead, showApi, withDivadi } from './support/shell.mjs';

const ids = {
  long: '11111111-1111-4111-8111-111111111111',
  free: '22222222-2222-4222-8222-222222222222',
  short: '33333333-3333-4333-8333-333333333333',
  empty: '44444444-4444-4444-8444-444444444444',
  set: '55555555-5555-4555-8555-555555555555',
};

const verses = Array.from({ length: 160 }, (_, i) => `Regel ${i + 1} van het lied`).join('\n');

const songs = [
  { id: ids.long, title: 'Lang', duration_seconds: 300, auto_scroll_pre_roll_seconds: 20, lyrics: verses, chords: 'Am F C G', notes: 'Capo 2' },
  { id: ids.free, title: 'Vrij', lyrics: verses },
  { id: ids.short, title: 'Kort', lyrics: '<b>vet</b> & <i>schuin</i>', notes: '<script>noot</script>' },
  { id: ids.empty, title: 'Leeg' },
];
const set = { id: ids.set, name: 'Avond', songs: songs.map((song) => song.id) };

async function prepare(divadi, index = 0) {
  await addItems(divadi, { songs, sets: [set] });
  await showApi(divadi, 'set/select', { id: ids.set });
  await showApi(divadi, 'song/select', { id: songs[index].id, index });
}

async function openReader(page) {
  await page.click('#openLyrics');
  await page.waitForSelector('#lyricsPanel', { state: 'visible' });
}

// The page on a paused clock, with the reader open.
async function pausedReader(page) {
  await openReader(page);
  await pauseAhead(page);
}

function reader(page) {
  return page.evaluate(() => {
    const scroller = document.getElementById('lyricsScroll');
    return {
      top: scroller.scrollTop,
      distance: scroller.scrollHeight - scroller.clientHeight,
      status: document.getElementById('readerStatus').textContent,
      label: document.getElementById('autoScroll').textContent,
      scrolling: window.DivadiReader.scrolling,
    };
  });
}

// One finger from (200, 400) through `points` (offsets), lifted at the last.
// Answers whether an action started: the shell disables the song buttons
// at once while one runs.
function swipe(page, points) {
  return page.evaluate((points) => {
    const target = document.getElementById('lyricsText');
    const touch = (x, y) => new Touch({ identifier: 1, target, clientX: 200 + x, clientY: 400 + y });
    const send = (type, touches, changed) =>
      target.dispatchEvent(new TouchEvent(type, { touches, changedTouches: changed, bubbles: true, cancelable: true }));
    const first = touch(0, 0);
    send('touchstart', [first], [first]);
    let last = first;
    for (const [x, y] of points) {
      last = touch(x, y);
      send('touchmove', [last], [last]);
    }
    send('touchend', [], [last]);
    return document.getElementById('readerNext').disabled;
  }, points);
}

function stepped(page) {
  return page.waitForResponse((response) => JSON.parse(response.request().postData() || '{}').path === 'song/step');
}

// The next song on a paused clock: the reader draws it a frame after the
// answer.
async function nextUnderClock(page, title) {
  const answered = stepped(page);
  await page.click('#readerNext');
  await answered;
  await page.clock.runFor(100);
  await titleIs(page, title);
}

function titleIs(page, title) {
  return page.waitForFunction((title) => document.getElementById('lyricsTitle').textContent === title, title);
}

describe('reader', () => {
  let browser;

  before(async () => {
    browser = await launchBrowser({ hasTouch: true });
  });

  after(async () => {
    await browser?.close();
  });

  // The open reader shows the current song too: its title changes with the
  // stage title, not a frame after it.
  test('the reader changes with the stage title', async (t) => {
    await withDivadi(t, browser, {}, async (divadi, open) => {
      await prepare(divadi);
      const page = await open();
      await openReader(page);
      await page.evaluate(() => {
        const title = document.getElementById('title');
        const before = title.textContent;
        window.seenTitles = new Promise((resolve) => {
          const observer = new MutationObserver(() => {
            if (title.textContent === before) return;
            observer.disconnect();
            resolve([title.textContent, document.getElementById('lyricsTitle').textContent]);
          });
          observer.observe(title, { childList: true, characterData: true, subtree: true });
        });
      });
      await page.click('#readerNext');
      assert.deepEqual(await page.evaluate(() => window.seenTitles), ['Vrij', 'Vrij']);
    });
  });

  // A song of 300 s with 20 s of pre-roll waits 20 s, then scrolls the
  // whole text in the remaining 280 s and stops at the bottom; a song
  // without lengths moves 24 pixels a second.
  test('auto-scroll timed to the song', async (t) => {
    const timed = await launchBrowser();
    t.after(() => timed.close());
    await withDivadi(t, timed, {}, async (divadi, open) => {
      await prepare(divadi);
      const page = await open();
      await onClock(page);
      await pausedReader(page);
      assert.equal(await page.textContent('#lyricsTitle'), 'Lang');

      await page.click('#autoScroll');
      let now = await reader(page);
      assert.deepEqual([now.status, now.label, now.top], ['Scrollen begint over 20 s', 'STOP SCROLLEN', 0]);
      const rate = now.distance / 280_000;
      await page.clock.runFor(5_100);
      assert.equal((await reader(page)).status, 'Scrollen begint over 15 s');
      await page.clock.runFor(15_400);
      now = await reader(page);
      assert.equal(now.status, 'Meescrollen · 0:20 / 5:00');
      assert.ok(Math.abs(now.top - 500 * rate) <= 1, `${now.top} after 0.5 s of ${now.distance} px`);
      await page.clock.runFor(140_000);
      now = await reader(page);
      assert.equal(now.status, 'Meescrollen · 2:40 / 5:00');
      assert.ok(Math.abs(now.top - 140_500 * rate) <= 1, `${now.top} of ${now.distance} px halfway`);
      await saveScreenshot(page, 'reader-scrolling');
      await page.clock.runFor(140_000);
      now = await reader(page);
      assert.deepEqual([now.status, now.label, now.scrolling], ['', 'START SCROLLEN', false]);
      assert.ok(Math.abs(now.top - 280_000 * rate) <= 1, `${now.top}: stopped at the bottom`);

      await nextUnderClock(page, 'Vrij');
      assert.equal((await reader(page)).top, 0);
      await page.click('#autoScroll');
      await page.clock.runFor(10_020);
      now = await reader(page);
      assert.equal(now.status, 'Meescrollen · 0:10');
      assert.ok(Math.abs(now.top - 240) <= 1, `${now.top} after 10 s`);
    });
  });

  // Everything that takes the reader's attention elsewhere stops scrolling.
  test('what stops scrolling', async (t) => {
    const timed = await launchBrowser({ hasTouch: true });
    t.after(() => timed.close());
    // In this order: the full-screen cases start and end there.
    const stops = [
      ['wheel over the text', async (page) => {
        await page.hover('#lyricsScroll', { position: { x: 100, y: 100 } });
        await page.mouse.wheel(0, 40);
        await page.waitForFunction(() => !window.DivadiReader.scrolling);
      }],
      ['touch on the text', (page) => swipe(page, [])],
      ['font button', (page) => page.click('#fontLarger')],
      ['entering full screen', (page) => page.click('#lyricsFullscreen')],
      ['leaving full screen', (page) => page.click('#closeFullscreen')],
      ['falling asleep', (page) => page.evaluate(() => window.dispatchEvent(new Event('divadi-idle')))],
      ['a new song', (page) => nextUnderClock(page, 'Kort')],
    ];
    await withDivadi(t, timed, {}, async (divadi, open) => {
      await prepare(divadi, 1);
      const page = await open();
      await onClock(page);
      await pausedReader(page);
      for (const [name, stop, before] of stops) {
        if (before) await before(page);
        const start = (await page.isVisible('#autoScroll')) ? '#autoScroll' : '#fullscreenAutoScroll';
        await page.click(start);
        await page.clock.runFor(1_000);
        assert.equal((await reader(page)).scrolling, true, name);
        await stop(page);
        const now = await reader(page);
        assert.deepEqual([now.scrolling, now.status], [false, ''], name);
        assert.equal(await page.textContent(start), start === '#autoScroll' ? 'START SCROLLEN' : '▶ SCROLL', name);
      }
    });
  });

  // Only a horizontal move of at least 56 pixels, clearly more across than
  // down, steps the song; a vertical move first cancels the swipe.
  test('swipes between songs', async (t) => {
    const cases = [
      { name: '50 px left', points: [[-50, 0]], title: 'Vrij' },
      { name: '60 px left', points: [[-30, 0], [-60, 0]], title: 'Kort' },
      { name: '60 px right', points: [[60, 5]], title: 'Vrij' },
      { name: 'too steep', points: [[-60, 45]], title: 'Vrij' },
      { name: 'down first', points: [[-10, 20], [-80, 20]], title: 'Vrij' },
      { name: '56 px left', points: [[-56, 0]], title: 'Kort' },
    ];
    await withDivadi(t, browser, {}, async (divadi, open) => {
      await prepare(divadi, 1);
      const page = await open();
      await openReader(page);
      for (const { name, points, title } of cases) {
        const before = await page.textContent('#lyricsTitle');
        assert.equal(await swipe(page, points), title !== before, name);
        await titleIs(page, title);
      }
    });
  });

  // Font by buttons and pinch, chords on and off: each user change is
  // stored and sent as a preference; a profile applies without one. The
  // lyrics and notes are text, whatever they hold.
  test('font, chords, preferences and text as text', async (t) => {
    const init = () => {
      window.edits = [];
      window.addEventListener('divadi-preference-edit', (event) => window.edits.push(event.detail));
    };
    await withDivadi(t, browser, {}, async (divadi, open) => {
      await prepare(divadi);
      const page = await open(init);
      await openReader(page);
      const font = () => page.evaluate(() => [document.getElementById('lyricsText').style.fontSize, localStorage.getItem('setlist.lyricFont')]);
      assert.deepEqual(await font(), ['20px', null]);
      await page.click('#fontLarger');
      assert.deepEqual(await font(), ['22px', '22']);
      for (let i = 0; i < 9; i += 1) await page.click('#fontSmaller');
      assert.deepEqual(await font(), ['8px', '8']);

      await page.evaluate(() => {
        const text = document.getElementById('lyricsText');
        const touch = (id, x) => new Touch({ identifier: id, target: text, clientX: x, clientY: 300 });
        const send = (type, touches) => text.dispatchEvent(new TouchEvent(type, { touches, changedTouches: touches, bubbles: true, cancelable: true }));
        window.DivadiReader.setFont(20);
        send('touchstart', [touch(1, 100), touch(2, 200)]);
        send('touchmove', [touch(1, 100), touch(2, 250)]);
        send('touchend', []);
      });
      assert.deepEqual(await font(), ['30px', '30']);

      await page.click('#toggleChords');
      assert.equal(await page.textContent('#toggleChords'), 'AKKOORDEN AAN');
      assert.ok((await page.textContent('#lyricsText')).startsWith('Am F C G\n\nRegel 1 van het lied\n'));
      assert.equal(await page.textContent('#lyricsNotes'), 'Capo 2');
      await page.evaluate(() => window.DivadiReader.applyProfile({ lyricFont: 12, showChords: false, extra: 1 }));
      assert.deepEqual(await font(), ['12px', '12']);
      assert.equal(await page.textContent('#toggleChords'), 'AKKOORDEN UIT');
      await page.evaluate(() => window.DivadiReader.applyProfile({ lyricFont: 49, showChords: 'true' }));
      assert.deepEqual(await page.evaluate(() => window.DivadiReader.profile()), { lyricFont: 12, showChords: false });
      assert.deepEqual(await page.evaluate(() => window.edits), [
        { app: 'setlist', field: 'lyricFont', value: 22 },
        ...[20, 18, 16, 14, 12, 10, 8].map((value) => ({ app: 'setlist', field: 'lyricFont', value })),
        { app: 'setlist', field: 'lyricFont', value: 20 },
        { app: 'setlist', field: 'lyricFont', value: 30 },
        { app: 'setlist', field: 'showChords', value: true },
      ]);
      assert.equal(await page.evaluate(() => localStorage.getItem('setlist.showChords')), 'false');

      await page.click('#readerNext');
      await titleIs(page, 'Vrij');
      await page.click('#readerNext');
      await titleIs(page, 'Kort');
      assert.equal(await page.textContent('#lyricsText'), '<b>vet</b> & <i>schuin</i>');
      assert.equal(await page.textContent('#lyricsNotes'), '<script>noot</script>');
      assert.equal(await page.locator('#lyricsPanel b, #lyricsPanel i, #lyricsPanel script').count(), 0);
      await page.click('#readerNext');
      await titleIs(page, 'Leeg');
      assert.equal(await page.textContent('#lyricsText'), 'Nog geen songtekst. Voeg die toe via Bibliotheek.');
    });
  });

  // Full screen shows the compact controls; Escape leaves full screen and
  // closes the reader. The reader closes itself when its song goes away.
  test('full screen and closing', async (t) => {
    await withDivadi(t, browser, {}, async (divadi, open) => {
      await prepare(divadi);
      const page = await open();
      await openReader(page);
      await page.click('#lyricsFullscreen');
      assert.ok(await page.locator('#lyricsPanel').evaluate((panel) => panel.classList.contains('reading-fullscreen')));
      assert.ok(await page.isVisible('#fullscreenControls'));
      assert.ok(await page.isHidden('#lyricsControls'));
      // The output screen's MIDI button joins them; the sample button only
      // on a route that plays samples.
      assert.deepEqual(await page.locator('#fullscreenControls button:visible').allTextContents(), ['▶ SCROLL', '♯ UIT', 'VOLLEDIG SCHERM UIT', '▶ MIDI']);
      await saveScreenshot(page, 'reader-fullscreen');
      await page.keyboard.press('Escape');
      assert.ok(await page.isHidden('#lyricsPanel'));
      assert.ok(!(await page.locator('#lyricsPanel').evaluate((panel) => panel.classList.contains('reading-fullscreen'))));
      assert.ok(!(await page.locator('#lyricsControls').evaluate((controls) => controls.classList.contains('hidden'))));

      await openReader(page);
      await saveScreenshot(page, 'reader');
      await showApi(divadi, 'song/delete', await showApi(divadi, 'song/delete_preview', { id: ids.long }));
      await page.evaluate(() => window.dispatchEvent(new Event('divadi-wake')));
      await page.waitForSelector('#lyricsPanel', { state: 'hidden' });
      assert.ok(await page.evaluate(() => !document.body.classList.contains('modal-open')));
    });
  });
});
