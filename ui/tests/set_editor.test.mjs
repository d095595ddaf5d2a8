// The set editor and the playing time in Chromium against the real headless
// program: sets are built, saved and deleted through the page, and what the
// program stored is read back through its own `state`.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, saveScreenshot } from './support/browser.mjs';
import { addItems, libraryFile, settled, showApi, state, withDivadi } from './support/shell.mjs';

const ids = {
  alpha: '11111111-1111-4111-8111-111111111111',
  beta: '22222222-2222-4222-8222-222222222222',
  gamma: '33333333-3333-4333-8333-333333333333',
  delta: '44444444-4444-4444-8444-444444444444',
  four: '55555555-5555-4555-8555-555555555555',
  smart: '66666666-6666-4666-8666-666666666666',
};

// Beta has no length of its own: the plan counts it as unknown, or with the
// default length once there is one.
const songs = [
  { id: ids.alpha, title: 'Alpha', duration_seconds: 200 },
  { id: ids.beta, title: 'Beta' },
  { id: ids.gamma, title: 'Gamma', duration_seconds: 185 },
  { id: ids.delta, title: '<img src=x>Delta', duration_seconds: 60 },
];

function setOf(view, id) {
  return view.sets.find((set) => set.id === id);
}

async function openSets(page) {
  await page.click('#settings');
  await page.click('[data-tab="sets"]');
  await page.waitForSelector('#setEditor', { state: 'visible' });
}

function draftRows(page) {
  return page.locator('#setDraft > li > .draft-title').allTextContents();
}

function waitText(page, selector, expected) {
  return page.waitForFunction(
    ([selector, expected]) => document.querySelector(selector).textContent === expected,
    [selector, expected],
  );
}

async function addSong(page, id) {
  await page.selectOption('#setAddSong', id);
  await page.click('#addSetSong');
}

async function saved(page) {
  await page.click('#saveSet');
  await waitText(page, '#setResult', 'Zezododa opgeslagen.');
}

describe('set editor', () => {
  let browser;

  before(async () => {
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
  });

  // A new set with three songs and a pause of half a minute: the draft
  // shows the pause in its place, the planned time follows every change of
  // the timing, and the save stores exactly that; under the set choice the
  // playing time is counted from the current song.
  test('build a set with a pause and see its planned time', async (t) => {
    await withDivadi(t, browser, {}, async (divadi, open) => {
      await addItems(divadi, { songs });
      const page = await open();
      await openSets(page);
      assert.equal(await page.locator('#setEditorSelect option:checked').textContent(), 'Nieuwe zezododa');

      await page.fill('#setName', '  Zomerfeest  ');
      for (const id of [ids.alpha, ids.beta, ids.gamma]) await addSong(page, id);
      assert.deepEqual(await page.locator('#pausePosition option').allTextContents(), [
        'Voor 1. Alpha', 'Voor 2. Beta', 'Voor 3. Gamma', 'Na het laatste nummer',
      ]);
      await page.fill('#pauseMinutes', '0.5');
      await page.selectOption('#pausePosition', '2');
      await page.click('#addPause');
      assert.equal(await page.textContent('#setResult'), 'Pauze toegevoegd. Sla de zezododa op om dit te bewaren.');
      assert.deepEqual(await draftRows(page), ['1. Alpha', '2. Beta', 'Pauze: Pauze · 0:30', '3. Gamma']);

      const planned = (text) => waitText(page, '#setPlannedTime', `Geplande speelduur: ${text}`);
      await planned('minstens 6:55 · 1 duur onbekend');
      await page.fill('#timingDefaultSong', '120');
      await planned('circa 8:55 · 1 met standaardduur');
      await page.fill('#timingBetweenSongs', '10');
      await planned('circa 9:05 · 1 met standaardduur');
      assert.deepEqual(await page.locator('#timingLinks label').allTextContents(), [' 1 → 2: Alpha / Beta', ' 2 → 3: Beta / Gamma']);
      await page.check('#timingLinks input[data-link="1"]');
      await page.fill('#timingBetweenLinked', '5');
      await planned('circa 9:00 · 1 met standaardduur');
      await page.fill('#timingBetweenLinked', '1.5');
      await waitText(page, '#setPlannedTime', 'Gebruik hele seconden van 0 tot en met 10800');
      await page.click('#saveSet');
      await waitText(page, '#setResult', 'Gebruik hele seconden van 0 tot en met 10800');
      assert.equal((await state(divadi)).sets.length, 0);
      await page.fill('#timingBetweenLinked', '5');
      await saved(page);
      await page.locator('#setName').scrollIntoViewIfNeeded();
      await saveScreenshot(page, 'set-editor');

      const set = (await state(divadi)).sets[0];
      assert.equal(set.name, 'Zomerfeest');
      assert.deepEqual(set.songs, [ids.alpha, ids.beta, ids.gamma]);
      assert.deepEqual(set.breaks.map(({ before_index, kind, name, duration_seconds }) => ({ before_index, kind, name, duration_seconds })), [
        { before_index: 2, kind: 'pause', name: 'Pauze', duration_seconds: 30 },
      ]);
      assert.deepEqual(set.timing, { between_songs: 10, between_linked: 5, default_song: 120, linked: [1], completed: [] });
      assert.equal(await page.locator('#setEditorSelect option:checked').textContent(), 'Zomerfeest');

      await page.click('#close');
      await page.selectOption('#setSelect', set.id);
      const summary = page.locator('#setTimeSummary');
      await waitText(page, '#setTimeTotal', 'Speelduur: circa 9:00 · 1 met standaardduur');
      assert.equal(await page.textContent('#setTimeDetail'), 'Vanaf 1: circa 9:00 · 1 met standaardduur · Tot volgende set: circa 9:00 · 1 met standaardduur');
      await page.click('#songs button.song[data-index="2"]');
      await waitText(page, '#setTimeDetail', 'Vanaf 3: 3:05 · Tot volgende set: 3:05');
      await summary.locator('summary').click();
      await saveScreenshot(page, 'set-timing-summary');
      await page.selectOption('#setSelect', '');
      await page.waitForFunction(() => document.getElementById('setTimeSummary').classList.contains('hidden'));

      // From an hour on the time reads h:mm:ss.
      await openSets(page);
      await page.selectOption('#setEditorSelect', '');
      await addSong(page, ids.beta);
      await page.fill('#timingDefaultSong', '3725');
      await planned('circa 1:02:05 · 1 met standaardduur');
    });
  });

  // Removing and moving songs keeps the links, the completed marks and the
  // breaks on the songs they belong to. Each case edits a copy of its own.
  test('editing moves links, completed marks and breaks with their songs', async (t) => {
    const four = (n) => ({
      id: `77777777-7777-4777-8777-00000000000${n}`,
      name: `Vier ${n}`,
      songs: [ids.alpha, ids.beta, ids.gamma, ids.delta],
      breaks: [
        { before_index: 2, kind: 'set', name: 'Tweede set', duration_seconds: 0 },
        { before_index: 4, kind: 'pause', name: 'Toegift', duration_seconds: 905 },
      ],
      timing: { between_songs: 0, between_linked: 0, default_song: 0, linked: [1, 2], completed: [0, 2, 3] },
    });
    const all = [ids.alpha, ids.beta, ids.gamma, ids.delta];
    const cases = [
      // The link into the removed song and the one out of it both go.
      { name: 'remove the second', press: ['[data-song-remove="1"]'], songs: [ids.alpha, ids.gamma, ids.delta], linked: [], completed: [0, 1, 2], breaks: [1, 3] },
      { name: 'remove the first', press: ['[data-song-remove="0"]'], songs: [ids.beta, ids.gamma, ids.delta], linked: [1], completed: [1, 2], breaks: [1, 3] },
      { name: 'remove the last', press: ['[data-song-remove="3"]'], songs: all.slice(0, 3), linked: [1, 2], completed: [0, 2], breaks: [2, 3] },
      { name: 'move the third up', press: ['[data-song-up="2"]'], songs: [ids.alpha, ids.gamma, ids.beta, ids.delta], linked: [1, 2], completed: [0, 1, 3], breaks: [2, 4] },
      { name: 'move the first down', press: ['[data-song-down="0"]'], songs: [ids.beta, ids.alpha, ids.gamma, ids.delta], linked: [1, 2], completed: [1, 2, 3], breaks: [2, 4] },
      { name: 'move a break down twice', press: ['[data-break-down="0"]', '[data-break-down="0"]'], songs: all, linked: [1, 2], completed: [0, 2, 3], breaks: [4, 4] },
      { name: 'remove a break', press: ['[data-break-remove="1"]'], songs: all, linked: [1, 2], completed: [0, 2, 3], breaks: [2] },
    ];
    const sets = cases.map((item, n) => four(n));
    await withDivadi(t, browser, {}, async (divadi, open) => {
      await addItems(divadi, { songs, sets });
      const page = await open();
      for (const [n, item] of cases.entries()) {
        await page.selectOption('#setSelect', sets[n].id);
        // The edit button of the set chosen before stays visible until the
        // program's answer is shown, so wait for the choice itself.
        await page.waitForFunction((id) => {
          const select = document.getElementById('setSelect');
          return !select.disabled && select.value === id;
        }, sets[n].id);
        await page.waitForFunction(() => !document.getElementById('editActiveSet').classList.contains('hidden'));
        await page.click('#editActiveSet');
        await page.waitForSelector('#setEditor', { state: 'visible' });
        for (const selector of item.press) await page.click(`#setDraft ${selector}`);
        await saved(page);
        const set = setOf(await state(divadi), sets[n].id);
        assert.deepEqual(set.songs, item.songs, item.name);
        assert.deepEqual(set.timing.linked, item.linked, item.name);
        assert.deepEqual(set.timing.completed, item.completed, item.name);
        assert.deepEqual(set.breaks.map((entry) => entry.before_index), item.breaks, item.name);
        await page.click('#close');
      }
      // A break at the last place cannot move further down, nor one at the
      // first place up.
      await page.click('#editActiveSet');
      assert.deepEqual(
        await page.locator('#setDraft .draft-break').evaluateAll((rows) =>
          rows.map((row) => [row.querySelector('[data-break-up]').disabled, row.querySelector('[data-break-down]').disabled]),
        ),
        [[false, false]],
      );
      await page.click('#setDraft [data-break-up="0"]');
      await page.click('#setDraft [data-break-up="0"]');
      assert.deepEqual(
        await page.locator('#setDraft [data-break-up="0"], #setDraft [data-break-down="0"]').evaluateAll((buttons) => buttons.map((b) => b.disabled)),
        [true, false],
      );
    });
  });

  // Pauses and breaks take only valid lengths; every title and name is
  // shown as text; a missing song is named as such.
  test('pause and break checks, and titles as text', async (t) => {
    const withMissing = {
      id: ids.four,
      name: 'Met gat',
      songs: [ids.delta, ids.gamma],
      breaks: [{ before_index: 1, kind: 'set', name: '<b>Blok</b>', duration_seconds: 65 }],
    };
    const library = await libraryFile({ songs, sets: [withMissing] }, [`song:${ids.gamma}`]);
    await withDivadi(t, browser, { library }, async (divadi, open) => {
      await showApi(divadi, 'set/select', { id: ids.four });
      const page = await open();
      await page.click('#editActiveSet');
      await page.waitForSelector('#setEditor', { state: 'visible' });
      assert.deepEqual(await draftRows(page), ['1. <img src=x>Delta', 'Blok: <b>Blok</b> · 1:05', '2. Nummer ontbreekt / conflict']);
      assert.equal(await page.locator('#setDraft img, #setDraft b').count(), 0);
      assert.deepEqual(await page.locator('#pausePosition option').allTextContents(), [
        'Voor 1. <img src=x>Delta', 'Voor 2. nummer ontbreekt', 'Na het laatste nummer',
      ]);

      const badPause = 'Vul een pauzenaam, geldige plaats en duur van 0 tot 180 minuten in.';
      for (const [name, minutes, result] of [
        ['Pauze', '180.5', badPause],
        ['   ', '10', badPause],
        ['Pauze', '', badPause],
        ['Lang', '180', 'Pauze toegevoegd. Sla de zezododa op om dit te bewaren.'],
      ]) {
        await page.fill('#pauseName', name);
        await page.fill('#pauseMinutes', minutes);
        await page.click('#addPause');
        assert.equal(await page.textContent('#setResult'), result, `${name} ${minutes}`);
      }

      await page.click('#setDraft [data-break-open="0"]');
      assert.equal(await page.textContent('#breakEditorTitle'), 'Blok bewerken');
      assert.equal(await page.inputValue('#breakMinutes'), '1');
      assert.equal(await page.inputValue('#breakSeconds'), '5');
      const badBreak = 'Vul tekst en een duur van 0 tot 180 minuten in.';
      for (const [name, minutes, seconds] of [['Blok', '180', '1'], ['Blok', '3', '60'], ['', '3', '0'], ['Blok', '2.5', '0']]) {
        await page.fill('#breakName', name);
        await page.fill('#breakMinutes', minutes);
        await page.fill('#breakSeconds', seconds);
        await page.click('#applyBreak');
        assert.equal(await page.textContent('#setResult'), badBreak, `${name} ${minutes}:${seconds}`);
      }
      await page.fill('#breakName', ' Tweede set ');
      await page.fill('#breakMinutes', '180');
      await page.fill('#breakSeconds', '0');
      await page.click('#applyBreak');
      assert.equal(await page.textContent('#setResult'), 'Pauze aangepast. Sla de zezododa op om de wijziging te bewaren en te delen.');
      assert.deepEqual(await draftRows(page), [
        'Pauze: Lang · 180:00', '1. <img src=x>Delta', 'Blok: Tweede set · 180:00', '2. Nummer ontbreekt / conflict',
      ]);
      // The set still names the deleted song: the core refuses it, and the
      // draft stays as it was.
      await page.click('#saveSet');
      await waitText(page, '#setResult', 'Een nummer ontbreekt of heeft een conflict');
      assert.equal((await draftRows(page)).length, 4);
    });
  });

  // A save over a version changed elsewhere is refused with the core's
  // message; a copy gets an id of its own and no source; a smart list saved
  // from the editor becomes a plain set.
  test('stale heads, copies and smart lists', async (t) => {
    const plain = { id: ids.four, name: 'Basis', songs: [ids.alpha] };
    const spec = JSON.stringify({ version: 1, logic: 1, rules: [], sort_field: 1 });
    const smart = { id: ids.smart, name: 'Slim', songs: [], source_fields: { 'divadi.smartlist.v1': spec, 'eigen.veld': 'blijft' } };
    await withDivadi(t, browser, {}, async (divadi, open) => {
      await addItems(divadi, { songs, sets: [plain, smart] });
      await showApi(divadi, 'set/select', { id: ids.four });
      const page = await open();
      await page.click('#editActiveSet');
      await page.fill('#setName', 'Mijn versie');
      const heads = (await state(divadi)).item_heads[`set:${ids.four}`];
      await showApi(divadi, 'set/save', { set: { ...plain, name: 'Andere versie' }, heads });
      await page.click('#saveSet');
      await waitText(page, '#setResult', 'Dit item is gewijzigd. Lees de versies opnieuw.');
      assert.equal(await page.inputValue('#setName'), 'Mijn versie');
      assert.equal(setOf(await state(divadi), ids.four).name, 'Andere versie');

      await page.click('#copySet');
      await waitText(page, '#setResult', 'Zezododa opgeslagen.');
      let view = await state(divadi);
      const copy = view.sets.find((set) => set.name === 'Mijn versie');
      assert.notEqual(copy.id, ids.four);
      assert.equal(copy.source_id, null);
      assert.deepEqual(copy.songs, [ids.alpha]);

      await page.selectOption('#setEditorSelect', ids.smart);
      assert.equal((await draftRows(page)).length, songs.length);
      await saved(page);
      view = await state(divadi);
      const stored = setOf(view, ids.smart);
      assert.deepEqual(stored.source_fields, { 'eigen.veld': 'blijft' });
      assert.equal(stored.songs.length, songs.length);
      assert.ok(!JSON.stringify(view.smart_lists || []).includes(ids.smart));
    });
  });

  // The delete question names the set; confirming removes only the set and
  // loads another one into the editor.
  test('delete with its question', async (t) => {
    const gig = { id: ids.four, name: 'Kermis', songs: [] };
    const other = { id: ids.smart, name: 'Bruiloft', songs: [ids.alpha] };
    await withDivadi(t, browser, {}, async (divadi, open) => {
      await addItems(divadi, { songs, sets: [gig, other] });
      await showApi(divadi, 'set/select', { id: ids.four });
      const page = await open();
      await page.click('#emptySetDelete');
      await page.waitForSelector('#setDeleteQuestion', { state: 'visible' });
      assert.equal(
        await page.textContent('#setDeleteText'),
        'Zezododa “Kermis” verwijderen? De nummers, songteksten en presets blijven in de bibliotheek.',
      );
      await page.click('#cancelDeleteSet');
      assert.equal((await state(divadi)).sets.length, 2);
      await page.click('#deleteSet');
      await page.click('#confirmDeleteSet');
      await waitText(page, '#setResult', 'Zezododa verwijderd. De nummers blijven in de bibliotheek.');
      const view = await state(divadi);
      assert.deepEqual(view.sets.map((set) => set.id), [ids.smart]);
      assert.equal(view.songs.length, songs.length);
      assert.equal(await page.inputValue('#setName'), 'Bruiloft');
      await settled(page);
      assert.deepEqual(await page.locator('#setEditorSelect option').allTextContents(), ['Nieuwe zezododa', 'Bruiloft']);
    });
  });
});
