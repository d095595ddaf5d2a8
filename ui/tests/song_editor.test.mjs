// The song editor of the library workspace in Chromium against the real
// headless program: songs made, edited, imported and deleted through the
// page are found in the program's library.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, saveScreenshot } from './support/browser.mjs';
import { startDivadi } from './support/divadi.mjs';

const ids = {
  alpha: '11111111-1111-4111-8111-111111111111',
  beta: '22222222-2222-4222-8222-222222222222',
  gig: '44444444-4444-4444-8444-444444444444',
  rehearsal: '55555555-5555-4555-8555-555555555555',
  loose: '88888888-8888-4888-8888-888888888888',
};

const field = 'divadi.presentation.v1';

function show(divadi, path, body = {}) {
  return divadi.invoke('show_api', { path, body });
}

async function songOf(divadi, id) {
  return (await show(divadi, 'state')).songs.find((song) => song.id === id) || null;
}

async function songTitled(divadi, title) {
  return (await show(divadi, 'state')).songs.find((song) => song.title === title) || null;
}

// The page with the library workspace open, once its first state is shown.
async function openLibrary(t, browser, divadi) {
  const page = await browser.newPage(t);
  await page.goto(divadi.pageUrl);
  await page.waitForFunction(() => !document.getElementById('settings').disabled);
  await page.click('#settings');
  await page.click('[data-tab="library"]');
  await page.waitForFunction(() => !document.getElementById('songSave').disabled);
  return page;
}

// The page's own polls, activity marks and member-profile sync, which come
// at their own times.
const backgroundPaths = new Set(['output/status', 'activity/status', 'activity/touch', 'bridge/status', 'member-profile/cloud']);

// The paths the page asks the program for, in order, without those.
function watchPaths(page) {
  const paths = [];
  page.on('request', (request) => {
    if (!request.url().endsWith('/invoke/show_api')) return;
    const path = JSON.parse(request.postData() || '{}').path;
    if (!backgroundPaths.has(path)) paths.push(path);
  });
  return paths;
}

async function resultAfter(page, run) {
  await page.locator('#libraryResult').evaluate((line) => {
    line.textContent = '';
  });
  await run();
  await page.waitForFunction(() => document.getElementById('libraryResult').textContent !== '');
  return page.locator('#libraryResult').innerText();
}

// The text as the editor holds it (the shown lines without the break that
// keeps an empty last line visible).
const editorText = (page) => page.locator('#lyricEditor .lyric-editor').textContent();

async function typeLyrics(page, lines) {
  await page.click('#lyricEditor .lyric-editor');
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Delete');
  for (const [i, line] of lines.entries()) {
    if (i) await page.keyboard.press('Shift+Enter');
    await page.keyboard.type(line);
  }
}

describe('song editor', () => {
  let divadi;
  let browser;

  before(async () => {
    divadi = await startDivadi();
    await show(divadi, 'song/edit', { song: { id: ids.alpha, title: 'Alpha', artist: 'De Band', lyrics: 'Oud' }, heads: [] });
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await divadi?.stop();
  });

  // A new song with its look and coloured lyrics reaches the library whole;
  // an edit of it is saved over the heads it was loaded with.
  test('create and edit a song and find it saved', async (t) => {
    const page = await openLibrary(t, browser, divadi);
    await page.click('#songNew');
    await page.fill('#songTitle', 'Zomer');
    await page.fill('#songArtist', 'De Band');
    await page.fill('#songKey', 'Am');
    await page.selectOption('#songTuning', 'custom');
    await page.fill('#songCustomTuning', '  Open   G ');
    await page.selectOption('#songTitleColor', 'purple');
    await page.selectOption('#songColorInstrument', 'guitar');
    assert.deepEqual(await page.locator('#songTitleColor option').allInnerTexts(), ['Blauw', 'Oranje', 'Roze', 'Paars', 'Wit', 'Rood', 'Groen', 'Geel']);
    await page.selectOption('#songTitleColor', 'red');
    await page.fill('#songBpm', '120');
    await page.fill('#songDuration', '240');
    await page.fill('#songTimeSignature', '4/4');
    await typeLyrics(page, ['Eerste regel', 'Tweede regel']);
    await page.keyboard.press('Shift+Home');
    assert.equal(await page.locator('#lyricStatus').innerText(), 'Tekst geselecteerd. Kies een tekstkleur.');
    await page.click('.lyric-swatch.swatch-red');
    assert.equal(await page.locator('#lyricStatus').innerText(), 'Tekstkleur aangepast. Sla het nummer op om dit te delen.');
    assert.deepEqual(await page.locator('#lyricEditor span.lyric-color').allInnerTexts(), ['Tweede regel']);
    await page.fill('#songChords', 'Am G');
    await page.fill('#songNotes', 'Rustig beginnen');
    await saveScreenshot(page, 'song-editor');
    assert.equal(await resultAfter(page, () => page.click('#songSave')), 'Nummer en songtekst opgeslagen.');

    const saved = await songTitled(divadi, 'Zomer');
    assert.ok(saved);
    assert.deepEqual(
      [saved.artist, saved.key, saved.bpm, saved.duration_seconds, saved.time_signature, saved.auto_scroll_pre_roll_seconds, saved.auto_scroll_duration_seconds, saved.active],
      ['De Band', 'Am', 120, 240, '4/4', 0, null, true],
    );
    assert.equal(saved.lyrics, 'Eerste regel\nTweede regel');
    assert.deepEqual([saved.chords, saved.notes, saved.presets], ['Am G', 'Rustig beginnen', []]);
    const look = JSON.parse(saved.source_fields[field]);
    assert.deepEqual(
      { ...look, lyricColorsFor: undefined },
      { tuning: 'custom', tuningLabel: 'Open G', titleColor: 'purple', guitarTitleColor: 'red', lyricColors: [{ start: 13, end: 25, color: '#ff4545' }], lyricColorsFor: undefined },
    );
    assert.match(look.lyricColorsFor, /^25:[0-9a-f]+:[0-9a-f]+$/);
    assert.equal(await page.locator('#songPicker').inputValue(), saved.id);
    // Its own tuning is offered for other songs.
    await page.waitForFunction(() => [...document.querySelectorAll('#songCustomTuningChoices option')].some((o) => o.value === 'Open G'));
    // The stage's list shows the title in the bass colour chosen for it.
    await page.waitForFunction((id) => document.querySelector(`#songs button[data-song="${id}"] .song-title`)?.dataset.songColor === 'purple', saved.id);

    // The second save goes over the heads the first one left.
    const paths = watchPaths(page);
    await page.fill('#songArtist', 'Andere Band');
    await page.fill('#songBpm', '');
    assert.equal(await resultAfter(page, () => page.click('#songSave')), 'Nummer en songtekst opgeslagen.');
    const edited = await songOf(divadi, saved.id);
    assert.deepEqual([edited.artist, edited.bpm, edited.lyrics], ['Andere Band', null, saved.lyrics]);
    assert.deepEqual(JSON.parse(edited.source_fields[field]).lyricColors, look.lyricColors);
    assert.deepEqual(paths, ['song/edit']);
    assert.equal((await show(divadi, 'state')).songs.filter((song) => song.title === 'Zomer').length, 1);

    // A change made elsewhere meanwhile is not overwritten: the core's
    // refusal is shown and the draft stays as typed.
    await show(divadi, 'song/edit', { song: { ...edited, notes: 'Van een ander apparaat' }, heads: (await show(divadi, 'state')).item_heads[`song:${saved.id}`] });
    await page.fill('#songKey', 'Em');
    const refusal = await resultAfter(page, () => page.click('#songSave'));
    assert.equal(refusal, 'Dit item is gewijzigd. Lees de versies opnieuw.');
    assert.equal(await page.locator('#songKey').inputValue(), 'Em');
    assert.equal((await songOf(divadi, saved.id)).notes, 'Van een ander apparaat');
  });

  // Wrong numbers and an unusable own tuning stop the save with the field's
  // check text before anything is sent; empty optional numbers are saved as
  // their empty values.
  test('checks before saving', async (t) => {
    const page = await openLibrary(t, browser, divadi);
    await page.selectOption('#songPicker', ids.alpha);
    await page.click('#songEdit');
    assert.equal(await page.locator('#songTitle').inputValue(), 'Alpha');
    const paths = watchPaths(page);
    const cases = [
      { id: '#songBpm', value: '0', message: 'Controleer Tempo (BPM)' },
      { id: '#songBpm', value: '401', message: 'Controleer Tempo (BPM)' },
      { id: '#songBpm', value: '120.5', message: 'Controleer Tempo (BPM)' },
      { id: '#songBpm', value: '-3', message: 'Controleer Tempo (BPM)' },
      { id: '#songDuration', value: '10801', message: 'Controleer Duur (seconden)' },
      { id: '#songScrollPreRoll', value: '601', message: 'Controleer Wachttijd voor meescrollen (seconden)' },
      { id: '#songScrollDuration', value: '0', message: 'Controleer Scrollduur (seconden)' },
    ];
    for (const { id, value, message } of cases) {
      await page.fill(id, value);
      assert.equal(await resultAfter(page, () => page.click('#songSave')), message, `${id} ${value}`);
      await page.fill(id, '');
    }
    await page.selectOption('#songTuning', 'custom');
    await page.fill('#songCustomTuning', '   ');
    assert.equal(await resultAfter(page, () => page.click('#songSave')), 'Vul je eigen stemming in.');
    assert.deepEqual(paths, []);

    await page.selectOption('#songTuning', '');
    assert.ok(await page.locator('#songCustomTuning').isDisabled());
    await page.fill('#songBpm', '400');
    await page.fill('#songScrollDuration', '10800');
    assert.equal(await resultAfter(page, () => page.click('#songSave')), 'Nummer en songtekst opgeslagen.');
    const saved = await songOf(divadi, ids.alpha);
    assert.deepEqual([saved.bpm, saved.auto_scroll_pre_roll_seconds, saved.auto_scroll_duration_seconds, saved.duration_seconds], [400, 0, 10800, null]);
  });

  // Markup in a title, an artist or lyrics is shown as the text it is, in
  // the picker, the editor, the stage and the plain reader.
  test('lyrics holding markup shown as text', async (t) => {
    const title = 'Nacht <b>vet</b> <img src=x onerror=alert(1)>';
    const lyrics = '<script>alert(1)</script>\n<i>schuin</i> & meer';
    const id = '66666666-6666-4666-8666-666666666666';
    await show(divadi, 'song/edit', { song: { id, title, artist: '<u>Wie</u>', lyrics }, heads: [] });
    const page = await openLibrary(t, browser, divadi);
    const option = page.locator(`#songPicker option[value="${id}"]`);
    assert.equal(await option.textContent(), `${title} · <u>Wie</u>`);
    await page.selectOption('#songPicker', id);
    await page.click('#songEdit');
    assert.equal(await page.locator('#songEditorTitle').textContent(), title);
    assert.equal(await editorText(page), lyrics);
    const elements = await page.evaluate(() => document.querySelectorAll('#libraryWorkspace script, #libraryWorkspace img, #libraryWorkspace b, #libraryWorkspace i, #libraryWorkspace u').length);
    assert.equal(elements, 0);

    await page.click('#close');
    await show(divadi, 'song/select', { id, index: (await show(divadi, 'state')).playback_songs.indexOf(id) });
    await page.evaluate(() => window.dispatchEvent(new Event('divadi-wake')));
    await page.waitForFunction((expected) => document.getElementById('title').textContent === expected, title);
    assert.equal(await page.locator('#songMeta').textContent(), '<u>Wie</u>');
    await page.click('#openLyrics');
    assert.equal(await page.locator('#lyricsText').textContent(), lyrics);
    assert.equal(await page.evaluate(() => document.querySelectorAll('#title *, #lyricsText script, #lyricsText i, img').length), 0);
  });

  // The lyric editor keeps its own undo history, takes only the plain text
  // of a paste, and refuses a colour that would make more than 256 runs.
  test('lyric editor undo, paste and the colour limit', async (t) => {
    const page = await openLibrary(t, browser, divadi);
    await page.click('#songNew');
    assert.ok(await page.locator('#lyricUndo').isDisabled());
    await typeLyrics(page, ['een twee']);
    await page.click('#lyricUndo');
    assert.equal(await page.locator('#lyricStatus').innerText(), 'Songtekst aangepast. Sla het nummer op om de wijziging te delen.');
    assert.equal(await editorText(page), '');
    assert.ok(await page.locator('#lyricRedo').isEnabled());
    await page.click('#lyricRedo');
    assert.equal(await editorText(page), 'een twee');

    const paste = (data) =>
      page.locator('#lyricEditor .lyric-editor').evaluate((editor, items) => {
        const transfer = new DataTransfer();
        for (const [type, value] of Object.entries(items)) transfer.setData(type, value);
        editor.dispatchEvent(new ClipboardEvent('paste', { clipboardData: transfer, bubbles: true, cancelable: true }));
      }, data);
    await page.keyboard.press('End');
    await paste({ 'text/plain': ' a\r\nb\rc', 'text/html': '<b>vet</b>' });
    assert.equal(await editorText(page), 'een twee a\nb\nc');
    assert.equal(await page.locator('#lyricEditor b').count(), 0);
    await paste({ 'text/html': '<b>vet</b>' });
    assert.equal(await page.locator('#lyricStatus').innerText(), 'Het klembord bevat geen tekst om te plakken.');

    // A drag over the wheel colours the selection as it goes and is undone
    // in one step.
    await page.click('#lyricEditor .lyric-editor');
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('Shift+End');
    await page.click('#lyricPickerOpen');
    const wheel = await page.locator('#lyricWheel .IroWheel').boundingBox();
    assert.ok(wheel && wheel.width === 190, 'a wheel 190 pixels wide');
    const centre = { x: wheel.x + wheel.width / 2, y: wheel.y + wheel.height / 2 };
    await page.mouse.move(centre.x + 60, centre.y);
    await page.mouse.down();
    for (const step of [10, 20, 30, 40]) await page.mouse.move(centre.x + 60 - step, centre.y + step);
    await page.mouse.up();
    const coloured = await page.locator('#lyricEditor span.lyric-color').evaluateAll((spans) => spans.map((span) => [span.textContent, span.dataset.lyricColor]));
    assert.equal(coloured.length, 1);
    assert.equal(coloured[0][0], 'een twee a');
    assert.equal(await page.locator('#lyricHex').inputValue(), coloured[0][1]);
    await page.click('#lyricPickerClose');
    await page.click('#lyricUndo');
    assert.equal(await page.locator('#lyricEditor span.lyric-color').count(), 0);
    assert.equal(await editorText(page), 'een twee a\nb\nc');

    // A stored song with 256 coloured runs: one more is refused.
    const id = '77777777-7777-4777-8777-777777777777';
    const song = await page.evaluate((songId) => {
      const text = 'ab'.repeat(260);
      const runs = Array.from({ length: 256 }, (_, i) => ({ start: 2 * i, end: 2 * i + 1, color: '#38a2ff' }));
      return window.DivadiPresentation.saveMetadata({ id: songId, title: 'Vol', lyrics: text, source_fields: {} }, '', runs, 'auto', '', 'none');
    }, id);
    await show(divadi, 'song/edit', { song, heads: [] });
    await page.evaluate(() => window.dispatchEvent(new Event('divadi-wake')));
    await page.waitForFunction((songId) => Boolean(document.querySelector(`#songPicker option[value="${songId}"]`)), id);
    await page.selectOption('#songPicker', id);
    await page.click('#songEdit');
    assert.equal(await page.locator('#lyricEditor span.lyric-color').count(), 256);
    await page.click('#lyricEditor .lyric-editor');
    await page.keyboard.press('Control+End');
    await page.keyboard.press('Shift+ArrowLeft');
    await page.click('.lyric-swatch.swatch-red');
    assert.equal(await page.locator('#lyricStatus').innerText(), 'Gebruik maximaal 256 gekleurde tekststukken.');
    assert.equal(await page.locator('#lyricEditor span.lyric-color').count(), 256);
  });

  // Text files become songs titled by their names, JSON lists are taken as
  // they are, and a file that cannot be read stops the import before
  // anything is sent.
  test('import a file of songs', async (t) => {
    const page = await openLibrary(t, browser, divadi);
    await page.locator('#songImport').evaluate((section) => {
      section.open = true;
    });
    const paths = watchPaths(page);
    const file = (name, text) => ({ name, mimeType: 'text/plain', buffer: Buffer.from(text) });
    const importing = async (files) => {
      await page.setInputFiles('#songImportFiles', files);
      return resultAfter(page, () => page.click('#songImportStart'));
    };
    const refusals = [
      { files: [], message: 'Kies een tekstbestand of een JSON-bestand met nummers.' },
      { files: [file('lijst.json', '{"title":"Los"}')], message: 'JSON moet een lijst met nummers zijn' },
      { files: [file('kapot.json', '[{"title":')], message: 'JSON moet een lijst met nummers zijn' },
      { files: [file('tekst.txt', 'a'), file('notities.md', 'b')], message: 'Gebruik .txt of .json' },
      { files: [file('groot.txt', 'x'.repeat(1024 * 1024 + 1))], message: 'Bestand is te groot: groot.txt' },
      { files: Array.from({ length: 7 }, (_, i) => file(`deel${i}.txt`, 'x'.repeat(1024 * 1024 - 1))), message: 'Import is te groot' },
    ];
    for (const { files, message } of refusals) assert.equal(await importing(files), message, message);
    assert.deepEqual(paths, []);

    assert.equal(await importing([file('Regen.TXT', '\ufeffDruppels\nop het dak'), file('zon.txt', 'Warm')]), '2 nummers overgenomen.');
    const rain = await songTitled(divadi, 'Regen');
    assert.equal(rain?.lyrics, 'Druppels\nop het dak');
    assert.equal((await songTitled(divadi, 'zon'))?.lyrics, 'Warm');
    await saveScreenshot(page, 'song-import');

    const list = [{ title: 'Regen', artist: 'Buien' }, { title: 'Storm', artist: 'Wind', lyrics: 'Hard' }];
    assert.equal(await importing([file('lijst.json', JSON.stringify(list))]), '2 nummers overgenomen.');
    const songs = (await show(divadi, 'state')).songs;
    assert.equal(songs.filter((song) => song.title === 'Regen').length, 1, 'a song of the same title is updated');
    assert.deepEqual([songs.find((song) => song.title === 'Regen').artist, songs.find((song) => song.title === 'Regen').lyrics], ['Buien', 'Druppels\nop het dak']);
    assert.equal(songs.find((song) => song.title === 'Storm')?.lyrics, 'Hard');
    assert.deepEqual(paths, ['library/import_songs', 'library/import_songs']);
  });

  // The delete question names every set the song stands in and how often;
  // cancelling keeps the song, confirming removes it from the library and
  // from its sets.
  test('delete with the preview', async (t) => {
    await show(divadi, 'song/edit', { song: { id: ids.beta, title: 'Beta', lyrics: 'b' }, heads: [] });
    await show(divadi, 'set/save', { set: { id: ids.gig, name: 'Optreden', songs: [ids.beta, ids.alpha, ids.beta], breaks: [] }, heads: [] });
    await show(divadi, 'set/save', { set: { id: ids.rehearsal, name: 'Repetitie <b>1</b>', songs: [ids.beta], breaks: [] }, heads: [] });
    const page = await openLibrary(t, browser, divadi);
    await page.fill('#songSearch', 'bet');
    assert.deepEqual(await page.locator('#songPicker option').allInnerTexts(), ['Beta']);
    await page.click('#songEdit');
    await page.click('#songDelete');
    const question = page.locator('#songDeleteText');
    await question.waitFor();
    assert.equal(
      await question.textContent(),
      'Nummer “Beta” uit de bibliotheek verwijderen? Het verdwijnt ook uit “Optreden” (2×), “Repetitie <b>1</b>” (1×). Andere nummers, pauzes en MIDI-presets blijven bewaard.',
    );
    await saveScreenshot(page, 'song-delete-question');
    await page.click('#songDeleteCancel');
    assert.ok(await page.locator('#songDeleteQuestion').isHidden());
    assert.ok(await songOf(divadi, ids.beta));

    // An answer that comes after the editor moved on to another song asks
    // nothing.
    let release;
    const held = new Promise((resolve) => {
      release = resolve;
    });
    let asked;
    const answered = new Promise((resolve) => {
      asked = resolve;
    });
    await page.route('**/invoke/show_api', async (route) => {
      if (JSON.parse(route.request().postData() || '{}').path === 'song/delete_preview') {
        asked();
        await held;
      }
      await route.continue();
    });
    await page.click('#songDelete');
    await answered;
    await page.click('#songNew');
    release();
    await page.waitForResponse((response) => JSON.parse(response.request().postData() || '{}').path === 'song/delete_preview');
    await page.unroute('**/invoke/show_api');
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
    assert.ok(await page.locator('#songDeleteQuestion').isHidden());

    await page.click('#songEdit');
    await page.click('#songDelete');
    await page.locator('#songDeleteConfirm').waitFor();
    const done = await resultAfter(page, () => page.click('#songDeleteConfirm'));
    assert.equal(done, 'Nummer verwijderd. Andere nummers, pauzes en MIDI-presets blijven bewaard.');
    const view = await show(divadi, 'state');
    assert.equal(view.songs.find((song) => song.id === ids.beta), undefined);
    assert.deepEqual(view.sets.find((set) => set.id === ids.gig).songs, [ids.alpha]);
    assert.deepEqual(view.sets.find((set) => set.id === ids.rehearsal).songs, []);
    assert.equal(await page.locator('#songTitle').inputValue(), '');
    assert.ok(await page.locator('#songDelete').isDisabled());

    // A song without sets is asked about without the sets sentence.
    await show(divadi, 'song/edit', { song: { id: ids.loose, title: 'Los' }, heads: [] });
    await page.evaluate(() => window.dispatchEvent(new Event('divadi-wake')));
    await page.fill('#songSearch', 'los');
    await page.waitForFunction(() => document.getElementById('songPicker').options.length === 1);
    await page.click('#songEdit');
    await page.click('#songDelete');
    await page.locator('#songDeleteConfirm').waitFor();
    assert.equal(await question.textContent(), 'Nummer “Los” uit de bibliotheek verwijderen? Andere nummers, pauzes en MIDI-presets blijven bewaard.');
  });
});
