// The metronome in the reader, in Chromium against the real headless
// program, on Playwright's clock. The audio clock is a stand-in that runs on
// the page's (faked) `performance.now` and records every scheduled tone, so
// beat times are exact and do not depend on a sound device.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, saveScreenshot } from './support/browser.mjs';
import { addItems, onClock, pauseAhead, settled, showApi, withDivadi } from './support/shell.mjs';

const songs = [
  { id: '11111111-1111-4111-8111-111111111111', title: 'A Tempo', bpm: 120, lyrics: 'Tel mee' },
  { id: '22222222-2222-4222-8222-222222222222', title: 'B Snel', bpm: 400 },
  { id: '33333333-3333-4333-8333-333333333333', title: 'C Traag', bpm: 20 },
  { id: '44444444-4444-4444-8444-444444444444', title: 'D Te traag', bpm: 19 },
  { id: '55555555-5555-4555-8555-555555555555', title: 'E Zonder' },
];

// Runs in the page before its scripts. The stand-in's clock starts at 5 s,
// as a context that ran before would.
function fakeAudio() {
  const log = { contexts: [], tones: [] };
  window.audioLog = log;
  class Param {
    constructor(steps) {
      this.steps = steps;
    }
    setValueAtTime(value, at) {
      this.steps.push(['set', value, at]);
    }
    exponentialRampToValueAtTime(value, at) {
      this.steps.push(['ramp', value, at]);
    }
  }
  class Context {
    constructor() {
      this.origin = performance.now();
      this.state = 'suspended';
      this.destination = {};
      this.created = this.currentTime;
      log.contexts.push(this);
    }
    get currentTime() {
      return 5 + (performance.now() - this.origin) / 1000;
    }
    resume() {
      this.state = 'running';
      return Promise.resolve();
    }
    close() {
      this.state = 'closed';
      return Promise.resolve();
    }
    createGain() {
      const steps = [];
      this.lastGain = steps;
      return { gain: new Param(steps), connect() {} };
    }
    createOscillator() {
      const context = this;
      const tone = { type: '', frequency: { value: 0 }, connect() {}, start(at) {
        tone.at = at;
        tone.steps = context.lastGain;
        log.tones.push(tone);
      }, stop(at) {
        if (at === undefined) tone.cut = true;
        else tone.until = at;
      } };
      return tone;
    }
  }
  window.AudioContext = Context;
}

function button(page) {
  return page.evaluate(() => {
    const element = document.getElementById('metronomeButton');
    return {
      text: element.textContent,
      disabled: element.disabled,
      label: element.getAttribute('aria-label'),
      pressed: element.getAttribute('aria-pressed'),
      on: element.classList.contains('metronome-on'),
      title: element.title,
      inOverlay: Boolean(element.closest('#metronomeVisual')),
    };
  });
}

async function openReaderAt(page, index) {
  await page.click(`#songs button.song[data-index="${index}"]`);
  await page.waitForFunction((title) => document.getElementById('title').textContent === title, songs[index].title);
  await page.click('#openLyrics');
  await page.waitForSelector('#lyricsPanel', { state: 'visible' });
}

// A page whose clock stands still from here on.
async function pause(page) {
  await pauseAhead(page);
}

describe('metronome', () => {
  let browser;

  before(async () => {
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
  });

  // The button follows the current song's tempo: 20 to 400 can be started,
  // anything else (or nothing) disables it. The program refuses tempos
  // above 400 itself.
  test('tempo on the button', async (t) => {
    const cases = [
      [0, '120 BPM', false, 'Start metronoom op 120 BPM'],
      [1, '400 BPM', false, 'Start metronoom op 400 BPM'],
      [2, '20 BPM', false, 'Start metronoom op 20 BPM'],
      [3, 'BPM —', true, 'Start metronoom (tempo ontbreekt)'],
      [4, 'BPM —', true, 'Start metronoom (tempo ontbreekt)'],
    ];
    await withDivadi(t, browser, {}, async (divadi, open) => {
      await addItems(divadi, { songs });
      const page = await open();
      for (const [index, text, disabled, label] of cases) {
        await page.click(`#songs button.song[data-index="${index}"]`);
        await page.waitForFunction((title) => document.getElementById('title').textContent === title, songs[index].title);
        await settled(page);
        const now = await button(page);
        assert.deepEqual([now.text, now.disabled, now.label, now.on], [text, disabled, label, false], songs[index].title);
        assert.equal(now.title, 'Tik: starten/stoppen · Lang indrukken: audio of visueel');
      }
    });
  });

  // At 120 bpm the clicks lie exactly half a second apart on the audio
  // clock, the first 35 ms after the start, each a 1100 Hz tone of 30 ms;
  // a new song stops the clicks and closes the audio context.
  test('audio beats at 120 bpm', async (t) => {
    const timed = await launchBrowser();
    t.after(() => timed.close());
    await withDivadi(t, timed, {}, async (divadi, open) => {
      await addItems(divadi, { songs });
      const page = await open(fakeAudio);
      await page.evaluate(() => localStorage.setItem('divadi.metronome.mode', 'audio'));
      await onClock(page);
      await openReaderAt(page, 0);
      await pause(page);
      await page.click('#metronomeButton');
      await page.clock.runFor(2_000);
      const { created, tones, state } = await page.evaluate(() => ({
        created: window.audioLog.contexts[0].created,
        state: window.audioLog.contexts[0].state,
        tones: window.audioLog.tones.map(({ at, until, type, frequency, steps }) => ({ at, until, type, hz: frequency.value, steps })),
      }));
      assert.equal(state, 'running');
      // Scheduled 120 ms ahead: beats up to 2.12 s after the start.
      assert.equal(tones.length, 5);
      assert.ok(Math.abs(tones[0].at - (created + 0.035)) < 1e-9, `first beat ${tones[0].at} after ${created}`);
      tones.forEach((tone, i) => {
        assert.ok(Math.abs(tone.at - tones[0].at - i * 0.5) < 1e-9, `beat ${i} at ${tone.at}`);
        assert.equal(tone.type, 'sine');
        assert.equal(tone.hz, 1100);
        assert.ok(Math.abs(tone.until - tone.at - 0.03) < 1e-9);
        assert.deepEqual(tone.steps.map(([kind, value]) => [kind, value]), [['set', 0.0001], ['ramp', 0.1], ['ramp', 0.0001]]);
        assert.deepEqual(tone.steps.map(([, , at]) => Math.round((at - tone.at) * 1000)), [0, 1, 25]);
      });
      const running = await button(page);
      assert.deepEqual([running.text, running.on, running.pressed, running.label], ['■ 120 BPM', true, 'true', 'Stop metronoom op 120 BPM']);

      const answered = page.waitForResponse((response) => JSON.parse(response.request().postData() || '{}').path === 'song/step');
      await page.click('#readerNext');
      await answered;
      await page.clock.runFor(100);
      await page.waitForFunction(() => document.getElementById('metronomeButton').textContent === '400 BPM');
      assert.equal(await page.evaluate(() => window.audioLog.contexts[0].state), 'closed');
      const count = await page.evaluate(() => window.audioLog.tones.length);
      await page.clock.runFor(2_000);
      assert.equal(await page.evaluate(() => window.audioLog.tones.length), count);
    });
  });

  // The visual metronome flashes on every beat, timed from its start; its
  // overlay takes the button along, and Escape stops it without closing the
  // reader.
  test('visual beats and the overlay', async (t) => {
    const timed = await launchBrowser();
    t.after(() => timed.close());
    await withDivadi(t, timed, {}, async (divadi, open) => {
      await addItems(divadi, { songs });
      const page = await open();
      await onClock(page);
      await openReaderAt(page, 0);
      await pause(page);
      await page.click('#metronomeButton');
      const flashing = () => page.evaluate(() => document.getElementById('metronomePulse').classList.contains('flash'));
      assert.ok(await page.isVisible('#metronomeVisual'));
      assert.ok((await button(page)).inOverlay);
      const seen = [];
      for (const ms of [0, 99, 101, 499, 501, 600, 999, 1001]) {
        await page.clock.runFor(ms - (seen.length ? seen[seen.length - 1][0] : 0));
        seen.push([ms, await flashing()]);
      }
      assert.deepEqual(seen, [[0, true], [99, true], [101, false], [499, false], [501, true], [600, false], [999, false], [1001, true]]);
      await saveScreenshot(page, 'metronome-visual');
      await page.keyboard.press('Escape');
      assert.ok(await page.isHidden('#metronomeVisual'));
      assert.ok(await page.isVisible('#lyricsPanel'));
      const stopped = await button(page);
      assert.deepEqual([stopped.text, stopped.on, stopped.inOverlay], ['120 BPM', false, false]);
      assert.ok(await page.locator('#lyricsControls #metronomeButton').count());

      // Closing the reader stops it too.
      await page.click('#metronomeButton');
      await page.click('#metronomeStop');
      await page.click('#metronomeButton');
      await page.evaluate(() => document.getElementById('closeLyrics').click());
      assert.ok(await page.isHidden('#metronomeVisual'));
    });
  });

  // Holding the button opens the options, which store the mode; while they
  // are open the arrow keys do not step songs. Without audio support the
  // audio mode says so and does not run.
  test('options, and audio that is not there', async (t) => {
    const timed = await launchBrowser();
    t.after(() => timed.close());
    await withDivadi(t, timed, {}, async (divadi, open) => {
      await addItems(divadi, { songs });
      const page = await open(() => {
        delete window.AudioContext;
        delete window.webkitAudioContext;
      });
      await onClock(page);
      await openReaderAt(page, 0);
      await pause(page);
      const box = await page.locator('#metronomeButton').boundingBox();
      await page.mouse.move(box.x + 10, box.y + 10);
      await page.mouse.down();
      await page.clock.runFor(499);
      assert.equal(await page.isVisible('#metronomeOptions'), false);
      await page.clock.runFor(2);
      assert.ok(await page.isVisible('#metronomeOptions'));
      await page.mouse.up();
      assert.equal((await button(page)).on, false, 'the click that ends the hold starts nothing');
      await saveScreenshot(page, 'metronome-options');
      await page.keyboard.press('ArrowRight');
      await page.click('#metronomeAudioMode');
      assert.ok(await page.isHidden('#metronomeOptions'));
      assert.equal(await page.evaluate(() => localStorage.getItem('divadi.metronome.mode')), 'audio');
      assert.equal(await page.textContent('#title'), songs[0].title);
      assert.equal((await showApi(divadi, 'state')).current, songs[0].id);

      await page.click('#metronomeButton');
      assert.equal(await page.textContent('#notice'), 'Audioklik is niet beschikbaar op dit apparaat.');
      assert.equal((await button(page)).on, false);
    });
  });
});
