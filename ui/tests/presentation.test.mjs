// How songs look (tuning, title colours, lyric colours, meta line), whose
// colours a member sees, and the appearance settings, in Chromium with the
// shipped scripts and style sheet.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser, saveScreenshot } from './support/browser.mjs';
import { fixturePage, origin, serveFixtures } from './support/fixture-site.mjs';

const body = `
<h1 id="title">Titel</h1>
<p id="songMeta"></p>
<div id="settingsWorkspace">
  <details id="outputPanel" class="settings-section"><summary>Uitvoer</summary></details>
  <details id="identityPanel" class="settings-section"><summary>Dit apparaat</summary></details>
</div>
<nav id="songs" class="songs"></nav>
<div id="lyrics" class="lyrics-text"></div>`;

const pages = {
  '/look.html': fixturePage({ styles: ['style.css'], scripts: ['song-colors.js', 'presentation-ui.js'], body }),
};

let browser;

before(async () => {
  browser = await launchBrowser();
  await serveFixtures(browser.context, pages);
});

after(() => browser?.close());

async function openLook(t) {
  const page = await browser.newPage(t);
  await page.goto(`${origin}/look.html`);
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  return page;
}

function presentation(meta, extra = {}) {
  return { source_fields: { 'divadi.presentation.v1': JSON.stringify(meta), ...extra } };
}

const forty9 = 'x'.repeat(49);
const forty8 = 'x'.repeat(48);

// The bass scheme follows the tuning unless a fixed bass colour is chosen;
// the guitar scheme has no automatic colour and shows "none" as white.
test('title colours and tunings', async (t) => {
  const page = await openLook(t);
  const cases = [
    { name: 'red is no bass colour', song: presentation({ tuning: 'half', titleColor: 'red' }), bass: 'orange', tuning: 'half' },
    { name: 'none', song: presentation({ tuning: 'dropc', titleColor: 'none' }), bass: '', tuning: 'dropc' },
    { name: 'fixed purple', song: presentation({ tuning: 'original', titleColor: 'purple' }), bass: 'purple', tuning: 'original' },
    { name: 'custom tuning has no colour', song: presentation({ tuning: 'custom', tuningLabel: ' Open   G ' }), bass: '', tuning: 'custom', label: 'Open G' },
    { name: 'custom label of 48', song: presentation({ tuning: 'custom', tuningLabel: forty8 }), bass: '', tuning: 'custom', label: forty8 },
    { name: 'custom label of 49', song: presentation({ tuning: 'custom', tuningLabel: forty9 }), bass: '', tuning: '', label: '' },
    { name: 'unknown tuning', song: presentation({ tuning: 'Half' }), bass: '', tuning: '' },
    {
      name: 'imported colour',
      song: { source_fields: { ui_fields: JSON.stringify({ Kleur: ['Donkerblauw'] }) } },
      bass: 'blue', tuning: 'original', label: 'Originele stemming',
    },
    {
      name: 'own tuning over imported colour',
      song: presentation({ tuning: 'half' }, { ui_fields: JSON.stringify({ Kleur: ['paars'] }) }),
      bass: 'orange', tuning: 'half', label: '½ toon lager',
    },
    { name: 'imported colour with a blank', song: { source_fields: { ui_fields: JSON.stringify({ Kleur: ['blauw '] }) } }, bass: '', tuning: '' },
    { name: 'unreadable record', song: { source_fields: { 'divadi.presentation.v1': '{nope' } }, bass: '', tuning: '', guitar: 'white' },
    { name: 'guitar red', song: presentation({ guitarTitleColor: 'red', titleColor: 'blue' }), bass: 'blue', tuning: '', guitar: 'red' },
    { name: 'guitar auto', song: presentation({ guitarTitleColor: 'auto', tuning: 'half' }), bass: 'orange', tuning: 'half', guitar: 'white' },
  ];
  for (const { name, song, bass, tuning, label, guitar } of cases) {
    const seen = await page.evaluate((given) => {
      const look = window.DivadiPresentation;
      const title = document.getElementById('title');
      look.markTitle(title, given, 'bass');
      return {
        bass: look.colorKey(given, 'bass'),
        guitar: look.colorKey(given, 'guitar'),
        tuning: look.tuningKey(given),
        label: look.tuning(given).label,
        marks: [title.className, title.dataset.tuning ?? null, title.dataset.songColor ?? null],
      };
    }, song);
    assert.equal(seen.bass, bass, name);
    assert.equal(seen.tuning, tuning, name);
    if (label !== undefined) assert.equal(seen.label, label, name);
    if (guitar !== undefined) assert.equal(seen.guitar, guitar, name);
    assert.deepEqual(seen.marks, ['tuning-title', tuning || null, bass || null], name);
  }
});

// Stored colours show only over the text they were made for; the record
// keeps what else it held, and the text key is length, FNV-1a and the
// times-33 hash of the UTF-16 code units.
test('lyric colours and the saved record', async (t) => {
  const page = await openLook(t);
  const seen = await page.evaluate(() => {
    const look = window.DivadiPresentation;
    const song = {
      lyrics: 'a',
      source_fields: { other: 'blijft', 'divadi.presentation.v1': JSON.stringify({ own: 1, tuningLabel: 'Oud' }) },
    };
    look.saveMetadata(song, 'half', [{ start: 0, end: 1, color: '#ff4545' }], 'red', 'genegeerd', 'green');
    const saved = JSON.parse(song.source_fields['divadi.presentation.v1']);
    const custom = { lyrics: 'a', source_fields: {} };
    look.saveMetadata(custom, 'custom', [], 'blue', '  Open \t G ', 'none');
    const none = { lyrics: 'a', source_fields: { 'divadi.presentation.v1': JSON.stringify({ tuning: 'dropc' }) } };
    look.saveMetadata(none, '', [], 'auto', '', 'none');
    let refused = '';
    try {
      const many = Array.from({ length: 257 }, (_, i) => ({ start: i, end: i + 1, color: '#ff4545' }));
      look.saveMetadata({ lyrics: 'x'.repeat(300), source_fields: {} }, '', many, 'auto', '', 'none');
    } catch (error) {
      refused = error.message;
    }
    const edited = { ...song, lyrics: 'b' };
    return {
      saved,
      other: song.source_fields.other,
      custom: JSON.parse(custom.source_fields['divadi.presentation.v1']),
      none: JSON.parse(none.source_fields['divadi.presentation.v1']),
      refused,
      shown: look.ranges(song),
      outdated: look.ranges(edited),
      unkeyed: look.ranges({ lyrics: 'abc', source_fields: { 'divadi.presentation.v1': JSON.stringify({ lyricColors: [{ start: 1, end: 2, color: '#38A2FF' }, { start: 1, end: 3, color: '#ff4545' }] }) } }),
    };
  });
  assert.deepEqual(seen.saved, {
    own: 1,
    tuning: 'half',
    titleColor: 'auto',
    guitarTitleColor: 'green',
    lyricColors: [{ start: 0, end: 1, color: '#ff4545' }],
    lyricColorsFor: '1:e40c292c:2b5c4',
  });
  assert.equal(seen.other, 'blijft');
  assert.equal(seen.custom.tuningLabel, 'Open G');
  assert.equal(seen.custom.titleColor, 'blue');
  assert.ok(!('tuning' in seen.none), 'no given tuning leaves the imported colour in charge');
  assert.equal(seen.refused, 'Gebruik maximaal 256 gekleurde zangdelen per nummer.');
  assert.deepEqual(seen.shown, [{ start: 0, end: 1, color: '#ff4545' }]);
  assert.deepEqual(seen.outdated, []);
  assert.deepEqual(seen.unkeyed, [{ start: 1, end: 2, color: '#38a2ff' }]);
});

// Ranges follow an edit of the text, and painting splits what it cuts.
test('moving and painting ranges', async (t) => {
  const page = await openLook(t);
  const red = '#ff4545';
  const cases = [
    { name: 'insert before', before: 'abcdef', after: 'XXabcdef', ranges: [[2, 4]], moved: [[4, 6]] },
    { name: 'insert after', before: 'abcdef', after: 'abcdefXX', ranges: [[2, 4]], moved: [[2, 4]] },
    { name: 'insert inside stretches', before: 'abcdef', after: 'abcXXdef', ranges: [[2, 4]], moved: [[2, 6]] },
    { name: 'insert at the start shifts', before: 'abcdef', after: 'abXXcdef', ranges: [[2, 4]], moved: [[4, 6]] },
    { name: 'insert at the end stays', before: 'abcdef', after: 'abcdXXef', ranges: [[2, 4]], moved: [[2, 4]] },
    { name: 'delete across the start clips', before: 'abcdef', after: 'adef', ranges: [[2, 4]], moved: [[1, 2]] },
    { name: 'delete across the end clips', before: 'abcdef', after: 'abcf', ranges: [[2, 4]], moved: [[2, 3]] },
    { name: 'delete all of it', before: 'abcdef', after: 'abef', ranges: [[2, 4]], moved: [] },
  ];
  for (const { name, before, after, ranges, moved } of cases) {
    const given = ranges.map(([start, end]) => ({ start, end, color: red }));
    const found = await page.evaluate((args) => window.DivadiPresentation.rebase(args.given, args.before, args.after), { given, before, after });
    assert.deepEqual(found.map((range) => [range.start, range.end]), moved, name);
  }
  const painted = await page.evaluate((color) => {
    const look = window.DivadiPresentation;
    const base = [{ start: 0, end: 10, color }];
    return {
      split: look.paint(base, 3, 5, '#38A2FF'),
      cleared: look.paint(base, 3, 5, ''),
    };
  }, red);
  assert.deepEqual(painted.split, [
    { start: 0, end: 3, color: red },
    { start: 3, end: 5, color: '#38a2ff' },
    { start: 5, end: 10, color: red },
  ]);
  assert.deepEqual(painted.cleared, [
    { start: 0, end: 3, color: red },
    { start: 5, end: 10, color: red },
  ]);
});

// The meta line names the song's facts and its tuning, or for a guitarist
// the guitar set-up; lyrics and labels are text, never markup.
test('meta line, guitar label and lyrics as text', async (t) => {
  const page = await openLook(t);
  const guitar = JSON.stringify({ member: ' bram ', instrument: 'Les Paul', tuning: 'Drop D', pedal: 'aan', notes: 'capo\n2\tvoor <i>intro</i>' });
  const seen = await page.evaluate((setup) => {
    const look = window.DivadiPresentation;
    const song = {
      title: 'T', artist: 'De <b>Band</b>', key: 'Am', bpm: 120, time_signature: '4/4',
      lyrics: 'Regel <img src=x onerror=alert(1)>\nen meer',
      source_fields: {
        'divadi.presentation.v1': JSON.stringify({ tuning: 'half', lyricColors: [{ start: 0, end: 5, color: '#ff4545' }] }),
        'divadi.guitar.v1': setup,
      },
    };
    const meta = document.getElementById('songMeta');
    look.songMeta(meta, song, 'bass');
    const bass = { text: meta.textContent, bold: meta.querySelector('strong.tuning-label').dataset.songColor, tip: meta.title };
    look.songMeta(meta, song, 'guitar');
    const guitarLine = meta.textContent;
    const lyrics = document.getElementById('lyrics');
    look.renderLyrics(lyrics, song, false);
    const rendered = { text: lyrics.textContent, spans: [...lyrics.querySelectorAll('span.lyric-color')].map((s) => [s.textContent, s.dataset.lyricColor]), images: lyrics.querySelectorAll('img').length };
    look.renderLyrics(lyrics, { chords: 'Am G', lyrics: '' }, true);
    const chordsOnly = lyrics.textContent;
    look.renderLyrics(lyrics, { chords: 'Am G', lyrics: '' }, false);
    return {
      bass,
      guitarLine,
      rendered,
      chordsOnly,
      empty: lyrics.textContent,
      intro: look.guitarLabel({ source_fields: { 'divadi.guitar.v1': JSON.stringify({ intro: true, instrument: 'x' }) } }),
      noInstrument: look.guitarLabel({ source_fields: { 'divadi.guitar.v1': JSON.stringify({ member: 'Bram', tuning: 'E' }) } }),
      long: look.guitarLabel({ source_fields: { 'divadi.guitar.v1': JSON.stringify({ instrument: 'é'.repeat(300) }) } }).length,
    };
  }, guitar);
  assert.equal(seen.bass.text, 'De <b>Band</b> · Am · 120 BPM · 4/4 · ½ toon lager');
  assert.equal(seen.bass.tip, seen.bass.text);
  assert.equal(seen.bass.bold, 'orange');
  assert.equal(seen.guitarLine, 'De <b>Band</b> · Am · 120 BPM · 4/4 · Bram · Les Paul · Drop D · Drop-pedaal: aan · capo 2 voor <i>intro</i>');
  assert.equal(seen.rendered.text, 'Regel <img src=x onerror=alert(1)>\nen meer');
  assert.deepEqual(seen.rendered.spans, [['Regel', '#ff4545']]);
  assert.equal(seen.rendered.images, 0);
  assert.equal(seen.chordsOnly, 'Am G');
  assert.equal(seen.empty, 'Nog geen songtekst. Voeg die toe via Bibliotheek.');
  assert.equal(seen.intro, 'Intro-opname · geen live gitaarpartij');
  assert.equal(seen.noInstrument, '');
  assert.equal(seen.long, 240);
});

// A member is found in an old device name only when exactly one member is
// named; a guitarist always sees guitar colours; a choice is kept per member
// and reported once.
test('song colours per member', async (t) => {
  const page = await openLook(t);
  const seen = await page.evaluate(() => {
    const colors = window.DivadiSongColors;
    const events = [];
    window.addEventListener('divadi-preference-edit', (event) => events.push(event.detail));
    // Bram and Joris play guitar, so their colours show who was found.
    const names = ['iPad van Bram en Joris', 'Telefoon-Bram', 'Bram laptop', "joris's telefoon", 'Podium'];
    const found = names.map((name) => {
      colors.setMember('');
      colors.legacyDeviceName(name);
      return colors.profile().colorMode + ':' + colors.instrument();
    });
    colors.setMember('');
    colors.legacyDeviceName("sanne's telefoon");
    colors.setInstrument('guitar');
    const sanne = colors.instrument();
    colors.setMember('  BRAM ');
    colors.setInstrument('bass');
    const bram = colors.instrument();
    const box = document.createElement('div');
    document.body.append(box);
    colors.mount(box, 'colorChoice');
    colors.mount(box, 'colorChoice');
    const select = document.getElementById('colorChoice');
    return {
      found,
      sanne,
      bram,
      stored: JSON.parse(localStorage.getItem('divadi.songColorInstrument.v1')),
      events,
      mounted: { count: box.querySelectorAll('select').length, disabled: select.disabled, value: select.value, hint: box.querySelector('p').textContent },
    };
  });
  assert.deepEqual(seen.found, ['bass:bass', 'bass:bass', 'guitar:guitar', 'guitar:guitar', 'bass:bass']);
  assert.equal(seen.sanne, 'guitar');
  assert.equal(seen.bram, 'guitar', 'a guitarist cannot switch to bass colours');
  assert.deepEqual(seen.stored, { Sanne: 'guitar' });
  assert.deepEqual(seen.events, [{ app: 'setlist', field: 'colorMode', value: 'guitar', owner: 'Sanne' }]);
  assert.deepEqual(seen.mounted, { count: 1, disabled: true, value: 'guitar', hint: 'Gitaarweergave voor Bram. De baskleuren blijven apart bewaard.' });
});

// The appearance section comes first in the settings with the device
// section after it; a theme sets the root's colours (derived ones blended
// from the four), the switch turns title colours off while the marks stay,
// and every user change is stored and reported.
test('appearance settings', async (t) => {
  const page = await openLook(t);
  await page.evaluate(() => {
    window.edits = [];
    window.addEventListener('divadi-preference-edit', (event) => window.edits.push(event.detail));
    window.look = window.DivadiPresentation.init();
    const song = { source_fields: { 'divadi.presentation.v1': JSON.stringify({ tuning: 'original' }) } };
    window.DivadiPresentation.markTitle(document.getElementById('title'), song, 'bass');
    document.getElementById('appearancePanel').open = true;
  });
  const order = await page.locator('#settingsWorkspace > details').evaluateAll((sections) => sections.map((s) => s.id));
  assert.deepEqual(order, ['appearancePanel', 'identityPanel', 'outputPanel']);
  const root = (names) =>
    page.evaluate((list) => list.map((name) => getComputedStyle(document.documentElement).getPropertyValue(name).trim()), names);
  const names = ['--bg', '--panel', '--fg', '--accent', '--muted', '--line', '--subtle', '--active-bg', '--on-accent'];
  assert.deepEqual(await root(names), ['#101317', '#191f24', '#e8ecef', '#ffad21', '#aeb8c1', '#303a43', '#14181d', '#302719', '#101317']);

  await page.selectOption('#themeChoice', 'light');
  // Light: muted is text 23 % toward the background, line the background
  // 24 % toward the text, active the background 12 % toward the accent; the
  // dark accent-text goes white on the dark orange.
  assert.deepEqual(await root(names), ['#f4f5f7', '#ffffff', '#1c2730', '#ae5900', '#4e565e', '#c0c4c7', '#f9fafb', '#ece2d9', '#ffffff']);
  assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), 'light');
  const blueTitle = () => page.locator('#title').evaluate((e) => getComputedStyle(e).color);
  assert.equal(await blueTitle(), 'rgb(0, 91, 216)');

  await page.selectOption('#themeChoice', 'custom');
  assert.ok(await page.locator('#customTheme').isVisible());
  await page.locator('#themeColor-accent').evaluate((input) => {
    input.value = '#2040ff';
    input.dispatchEvent(new Event('change'));
  });
  assert.deepEqual((await root(['--accent', '--on-accent', '--bg'])), ['#2040ff', '#ffffff', '#101317']);

  await page.uncheck('#titleColorSwitch');
  assert.equal(await page.locator('#title').getAttribute('data-song-color'), 'blue');
  const textColour = await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--fg').trim());
  assert.equal(textColour, '#e8ecef');
  assert.equal(await blueTitle(), 'rgb(232, 236, 239)');

  await page.locator('#listFontSize').fill('22');
  assert.equal(await page.locator('#songs').evaluate((e) => getComputedStyle(e).fontSize), '22px');
  await saveScreenshot(page, 'appearance-settings');

  // Two fingers spreading from 100 to 120 pixels scale 22 to 26; wider
  // still stops at 28, and only the end of the pinch is stored.
  const pinch = (spreads) =>
    page.locator('#songs').evaluate((list, widths) => {
      const touches = (width) => [0, width].map((x, identifier) => new Touch({ identifier, target: list, clientX: 50 + x, clientY: 50 }));
      const send = (type, width) => list.dispatchEvent(new TouchEvent(type, { touches: width === null ? [] : touches(width), bubbles: true, cancelable: true }));
      send('touchstart', widths[0]);
      const sizes = widths.slice(1).map((width) => {
        send('touchmove', width);
        return [getComputedStyle(list).fontSize, localStorage.getItem('setlist.listFont')];
      });
      send('touchend', null);
      return sizes;
    }, spreads);
  assert.deepEqual(await pinch([100, 120, 200]), [['26px', '22'], ['28px', '22']]);
  assert.equal(await page.evaluate(() => localStorage.getItem('setlist.listFont')), '28');
  assert.deepEqual(await pinch([100, 79]), [['22px', '28']]);

  const stored = await page.evaluate(() => ({
    theme: JSON.parse(localStorage.getItem('setlist.theme.v1')),
    titles: localStorage.getItem('setlist.titleColors.v1'),
    font: localStorage.getItem('setlist.listFont'),
    edits: window.edits.map((edit) => [edit.field, JSON.stringify(edit.value)]),
    profile: window.look.profile(),
  }));
  assert.deepEqual(stored.theme, { choice: 'custom', custom: { bg: '#101317', panel: '#191f24', text: '#e8ecef', accent: '#2040ff' } });
  assert.equal(stored.titles, 'off');
  assert.equal(stored.font, '22');
  assert.deepEqual(stored.edits.map(([field]) => field), ['theme', 'theme', 'theme', 'titleColors', 'listFont', 'listFont', 'listFont']);
  assert.deepEqual(stored.profile, { titleColors: false, listFont: 22, theme: stored.theme });

  // A profile is applied without being reported again; a bad value is
  // passed over.
  await page.evaluate(() => window.look.applyProfile({ titleColors: true, listFont: 40, theme: { choice: 'dark' } }));
  assert.equal(await page.evaluate(() => window.edits.length), 7);
  assert.equal(await page.evaluate(() => localStorage.getItem('setlist.listFont')), '22');
  assert.equal(await page.evaluate(() => document.documentElement.dataset.titleColors), 'on');
  assert.deepEqual(await root(['--bg']), ['#101317']);
  // What was stored is what a new page starts with.
  await page.reload();
  await page.evaluate(() => window.DivadiPresentation.init());
  assert.equal(await page.locator('#themeChoice').inputValue(), 'dark');
  assert.equal(await page.locator('#songs').evaluate((e) => getComputedStyle(e).fontSize), '22px');
});

// While following a leader the window brings the current song near the top
// when it is out of reach, each position once; a cover over the list, or
// following ending, holds it back or starts afresh.
test('follow view', async (t) => {
  const page = await openLook(t);
  await page.evaluate(() => {
    window.look = window.DivadiPresentation.init();
    const list = document.getElementById('songs');
    for (let i = 0; i < 80; i += 1) {
      const row = document.createElement('button');
      row.className = 'song';
      row.textContent = `Nummer ${i + 1}`;
      list.append(row);
    }
    const cover = document.createElement('section');
    cover.id = 'panel';
    cover.className = 'hidden';
    document.body.append(cover);
  });
  const follow = (live, index, force = false) =>
    page.evaluate(
      (args) =>
        new Promise((resolve) => {
          window.scrollTo(0, 0);
          window.look.followList(args.live, 'set', args.index, args.force);
          requestAnimationFrame(() => requestAnimationFrame(() => resolve(Math.round(document.querySelectorAll('#songs .song')[args.index].getBoundingClientRect().top))));
        }),
      { live, index, force },
    );
  assert.equal(await follow(true, 30), 160, 'a song below the window comes to 160 px from the top');
  assert.ok((await follow(true, 30)) > 900, 'a position is handled once');
  assert.equal(await follow(true, 30, true), 160, 'forcing handles it again');
  const near = await follow(true, 1);
  assert.ok(near > 16 && near < 900, 'a song in view with room below is left where it is');
  assert.ok((await follow(false, 30)) > 900, 'not following: nothing moves');
  await page.evaluate(() => document.getElementById('panel').classList.remove('hidden'));
  assert.ok((await follow(true, 30)) > 900, 'the panel covers the list');
  await page.evaluate(() => document.getElementById('panel').classList.add('hidden'));
  assert.equal(await follow(true, 30), 160);
});
