// The desktop's member profile in Chromium: the page is the real headless
// program's. In the first suite its `member-profile/` calls go to a fake
// online profile here, every other call to the program; in the second they
// go through the program's own endpoint, identity checks and cache to the
// test's stand-in of the maker's service. Each test runs its own browser on
// Playwright's clock, so the profile's timed syncs run only when a test
// moves the clock on.

import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, until } from './support/browser.mjs';
import { startCloudService } from './support/cloud-service.mjs';
import { startDivadi } from './support/divadi.mjs';
import { openPage, pauseAhead, showApi } from './support/shell.mjs';

const onlineTag = 'divadi-member-profile-1';
const journalTag = 'divadi-member-profile-lan-1';
// Past the profile's 350 ms debounce, short of every other poll.
const pastDebounce = 400;

// The online copy of one member's profile as the native side answers it:
// `down` answers offline with the copy as cached; `beforePut` runs once
// before the next write (another device writing meanwhile).
function onlineProfile(member, data) {
  const profile = { namespace: 'band-1', member, revision: 1, data, down: false, beforePut: null, puts: [] };
  const envelope = () => ({
    protocol: onlineTag, namespace: profile.namespace, member, revision: profile.revision, updated_at: null, data: profile.data,
  });
  profile.answer = ({ path, body }) => {
    if (path === 'member-profile/lan') {
      return { protocol: journalTag, namespace: profile.namespace, member, confirmed: null, patches: [] };
    }
    if (profile.down) return { status: 503, value: { error: 'Internet niet bereikbaar' }, cached: envelope() };
    if (body.method === 'GET') return { status: 200, value: envelope() };
    profile.puts.push(body);
    if (profile.beforePut) {
      profile.beforePut();
      profile.beforePut = null;
    }
    if (body.if_match !== `"${profile.revision}"`) return { status: 409, value: envelope() };
    profile.revision += 1;
    profile.data = body.body.data;
    return { status: 200, value: envelope() };
  };
  return profile;
}

// A browser on its own clock whose pages reach `profile` for their profile.
async function profileBrowser(profile) {
  const browser = await launchBrowser();
  await browser.context.clock.install();
  await browser.context.route('**/invoke/show_api', async (route) => {
    const asked = JSON.parse(route.request().postData());
    if (!String(asked.path).startsWith('member-profile/')) return route.fallback();
    const body = JSON.stringify({ ok: profile.answer(asked) });
    await route.fulfill({ status: 200, contentType: 'application/json', body });
  });
  return browser;
}

// The page once its profile is in step with the online copy. The first
// page of a browser offers its own preferences as a seed, which an online
// copy that exists already keeps apart.
async function profilePage(t, browser, divadi, revision) {
  const page = await openPage(t, browser, divadi);
  await page.waitForFunction((wanted) => {
    const profile = window.DivadiSetlistProfile;
    const { revision: at, status } = profile ? profile.snapshot() : {};
    return at === wanted && (status === 'ready' || status === 'recovery');
  }, revision);
  return page;
}

const kinds = (taken) => taken.recovery.map((record) => record.kind);

const snapshot = (page) => page.evaluate(() => JSON.parse(JSON.stringify(window.DivadiSetlistProfile.snapshot())));
const preferences = (page) => page.evaluate(() => window.DivadiSetlistPreferences.profile());

function waitFor(page, check, argument) {
  return page.waitForFunction(check, argument);
}

async function setListFont(page, size) {
  await page.locator('#listFontSize').evaluate((input, value) => {
    input.value = String(value);
    input.dispatchEvent(new Event('change'));
  }, size);
}

function online(page) {
  return page.evaluate(() => window.dispatchEvent(new Event('online')));
}

describe('member profile', () => {
  let divadi;

  before(async () => {
    divadi = await startDivadi();
  });

  after(async () => {
    await divadi?.stop();
  });

  // Two pages of one browser share the stored profile: edits made on each
  // while offline are joined in storage, the page that syncs first writes
  // both at once, and the other finds them confirmed without a write.
  test('two pages on one profile', async (t) => {
    const profile = onlineProfile('Anna', { preferences: { mix: {}, setlist: { listFont: 16 } }, mix_profiles: {} });
    const browser = await profileBrowser(profile);
    t.after(() => browser.close());
    const first = await profilePage(t, browser, divadi, 1);
    const second = await profilePage(t, browser, divadi, 1);
    assert.equal((await preferences(second)).listFont, 16);
    await pauseAhead(first);

    profile.down = true;
    await setListFont(first, 18);
    await waitFor(first, () => window.DivadiSetlistProfile.snapshot().dirty.length === 1);
    await first.clock.runFor(pastDebounce);
    await waitFor(first, () => window.DivadiSetlistProfile.snapshot().status === 'offline');
    await second.locator('#titleColorSwitch').evaluate((box) => box.click());
    await waitFor(second, () => window.DivadiSetlistProfile.snapshot().dirty.length === 2);
    assert.equal((await preferences(second)).listFont, 18);
    await second.clock.runFor(pastDebounce);
    // A sync asked while one runs joins it: the offline one ends first.
    await waitFor(second, () => window.DivadiSetlistProfile.snapshot().status === 'offline');
    assert.deepEqual(profile.puts, []);

    profile.down = false;
    await online(second);
    await waitFor(second, () => window.DivadiSetlistProfile.snapshot().revision === 2);
    assert.equal(profile.puts.length, 1);
    assert.equal(profile.data.preferences.setlist.listFont, 18);
    assert.equal(profile.data.preferences.setlist.titleColors, false);

    await online(first);
    await waitFor(first, () => window.DivadiSetlistProfile.snapshot().revision === 2);
    const confirmed = await snapshot(first);
    assert.deepEqual([confirmed.status, confirmed.dirty, kinds(confirmed)], ['recovery', [], ['seed-not-applied']]);
    assert.equal(profile.puts.length, 1);
    assert.equal((await preferences(first)).titleColors, false);
    assert.equal(await first.locator('#titleColorSwitch').isChecked(), false);
  });

  // Another device wrote between the read and the write: the online copy
  // is shown, the edit kept apart, and the user applies it again.
  test('a conflict is kept and restored', async (t) => {
    const profile = onlineProfile('Anna', { preferences: { mix: {}, setlist: { listFont: 16 } }, mix_profiles: {} });
    const browser = await profileBrowser(profile);
    t.after(() => browser.close());
    const page = await profilePage(t, browser, divadi, 1);
    await pauseAhead(page);

    profile.beforePut = () => {
      profile.revision = 2;
      profile.data = { preferences: { mix: {}, setlist: { listFont: 16, titleColors: false } }, mix_profiles: {} };
    };
    await setListFont(page, 24);
    await waitFor(page, () => window.DivadiSetlistProfile.snapshot().dirty.length === 1);
    await page.clock.runFor(pastDebounce);
    await waitFor(page, () => window.DivadiSetlistProfile.snapshot().status === 'conflict');
    const kept = await snapshot(page);
    assert.equal(kept.revision, 2);
    assert.deepEqual(kinds(kept), ['seed-not-applied', 'compare-and-swap-conflict']);
    assert.equal((await preferences(page)).listFont, 16);
    assert.equal((await preferences(page)).titleColors, false);
    // The replica takes its new state before it tells the panel.
    await waitFor(
      page,
      (text) => document.getElementById('memberProfileSummary').innerText === text,
      'Anna · Nieuwste online profiel actief · je eerdere offline wijziging staat bij Bewaarde offline wijziging',
    );
    assert.match(await page.locator('.member-profile-kept strong').first().innerText(), /^Bewaarde offline wijziging · /);

    let asked = '';
    page.once('dialog', (dialog) => {
      asked = dialog.message();
      return dialog.accept();
    });
    await page.locator('.member-profile-kept button').first().evaluate((button) => button.click());
    await waitFor(page, () => window.DivadiSetlistProfile.snapshot().dirty.length === 1);
    assert.equal(asked, 'Deze bewaarde instellingen opnieuw gebruiken en synchroniseren? De huidige mixerstand verandert niet.');
    await page.clock.runFor(pastDebounce);
    await waitFor(page, () => window.DivadiSetlistProfile.snapshot().revision === 3);
    assert.deepEqual(profile.data.preferences.setlist, { listFont: 24, titleColors: false });
    assert.equal(profile.puts.at(-1).if_match, '"2"');
    assert.equal((await preferences(page)).listFont, 24);
  });

  // A renewal makes the profile look its member up again; an edit made
  // before the lookup has ended is kept, survives the stored profile
  // applied back, and is written once.
  test('an edit right after a renewal is kept', async (t) => {
    const profile = onlineProfile('Anna', { preferences: { mix: {}, setlist: { listFont: 16 } }, mix_profiles: {} });
    const browser = await profileBrowser(profile);
    t.after(() => browser.close());
    const page = await profilePage(t, browser, divadi, 1);
    await pauseAhead(page);

    // Both in one turn of the page, so the edit comes before the lookup
    // can end; the clock runs only once the edit is recorded, since each
    // edit starts the debounce again.
    await page.locator('#listFontSize').evaluate((input) => {
      window.dispatchEvent(new Event('divadi-access-changed'));
      input.value = '22';
      input.dispatchEvent(new Event('change'));
    });
    await waitFor(page, () => {
      const { member, dirty } = window.DivadiSetlistProfile.snapshot();
      return member === 'Anna' && dirty.length === 1;
    });
    await page.clock.runFor(pastDebounce);
    // The first page's seed stays kept apart: the sync ends in "recovery".
    await waitFor(page, () => {
      const { member, status } = window.DivadiSetlistProfile.snapshot();
      return member === 'Anna' && (status === 'ready' || status === 'recovery');
    });
    const taken = await snapshot(page);
    assert.deepEqual([taken.revision, taken.dirty], [2, []]);
    assert.equal(profile.puts.length, 1);
    assert.equal(profile.data.preferences.setlist.listFont, 22);
    assert.equal((await preferences(page)).listFont, 22);
  });

  // A member called "__proto__" whose mixer data holds a "__proto__" key:
  // both are plain names through storage, an edit and the write back, and
  // no prototype of the page changes.
  test('a "__proto__" profile round-trips', async (t) => {
    const data = JSON.parse(
      '{"preferences":{"mix":{"__proto__":{"fader":1}},"setlist":{"listFont":19}},"mix_profiles":{"__proto__":{"slot":{"gain":3}}}}',
    );
    const profile = onlineProfile('__proto__', data);
    const browser = await profileBrowser(profile);
    t.after(() => browser.close());
    const page = await profilePage(t, browser, divadi, 1);
    assert.equal((await preferences(page)).listFont, 19);
    await pauseAhead(page);

    await setListFont(page, 21);
    await waitFor(page, () => window.DivadiSetlistProfile.snapshot().dirty.length === 1);
    await page.clock.runFor(pastDebounce);
    await waitFor(page, () => window.DivadiSetlistProfile.snapshot().revision === 2);
    const written = profile.puts[0].body.data;
    assert.deepEqual(Object.keys(written.mix_profiles), ['__proto__']);
    assert.equal(JSON.stringify(written.mix_profiles), '{"__proto__":{"slot":{"gain":3}}}');
    assert.equal(JSON.stringify(written.preferences.mix), '{"__proto__":{"fader":1}}');
    assert.equal(written.preferences.setlist.listFont, 21);

    const untouched = await page.evaluate(() => {
      const plain = {};
      return plain.slot === undefined && plain.fader === undefined && Object.getPrototypeOf(plain) === Object.prototype;
    });
    assert.equal(untouched, true);
    const stored = await page.evaluate(() => localStorage.getItem('member-profile:band-1:__proto__'));
    assert.match(stored, /"mix_profiles":\{"__proto__":\{"slot":\{"gain":3\}\}\}/);
  });
});

// The program linked to the stand-in of the maker's service, which keeps
// Anna's profile for the band's namespace; the data folder outlives a
// restart of the program.
const token = `divadi_token1_${'b'.repeat(64)}`;
const bandNamespace = 'divadi';

async function linkedProgram(t) {
  const service = await startCloudService();
  await service.command('device', { token, id: 'bbbbbbbb-0000-4000-8000-000000000001', name: 'Bandlaptop' });
  await service.command('profile', { token, member: 'Anna', namespace: bandNamespace });
  const folder = await mkdtemp(join(tmpdir(), 'divadi-member-profile-'));
  const suite = { version: 1, namespace: bandNamespace, member: 'Anna', installation_id: randomUUID(), device_id: randomUUID() };
  await writeFile(join(folder, 'suite-profile.json'), JSON.stringify(suite));
  const browsers = [];
  const program = {
    service,
    folder,
    divadi: null,
    async start() {
      program.divadi = await startDivadi({ again: folder, env: service.environment, keep: true });
    },
    // A browser on its own clock whose pages are finished before the
    // program stops: a call a page makes after that would find no one
    // listening.
    async browser() {
      const browser = await launchBrowser();
      t.after(() => browser.close());
      await browser.context.clock.install();
      browsers.push(browser);
      return browser;
    },
  };
  t.after(async () => {
    try {
      for (const browser of browsers) await browser.finishAll();
    } finally {
      try {
        await program.divadi?.stop();
        await service.stop();
      } finally {
        await rm(folder, { recursive: true, force: true });
      }
    }
  });
  await program.start();
  await showApi(program.divadi, 'cloud/connect', { code: `divadi-cloud-1|https://divadi.nl|${token}` });
  return program;
}

// The revisions that the program's profile cache holds.
async function cachedRevisions(program) {
  const cache = JSON.parse(await readFile(join(program.folder, 'member-profiles-cache.json'), 'utf8'));
  return Object.values(cache.documents).map((document) => document.revision);
}

async function writesAt(program, ifMatch) {
  const log = await program.service.command('log');
  return log.filter((request) => request.key === 'PUT member-profile' && request.if_match === ifMatch).length;
}

async function onlineDocument(program) {
  const [document] = await program.service.command('profiles');
  return document;
}

const status = (page, wanted) => waitFor(page, (text) => window.DivadiSetlistProfile.snapshot().status === text, wanted);
const revision = (page, wanted) => waitFor(page, (at) => window.DivadiSetlistProfile.snapshot().revision === at, wanted);

async function editListFont(page, size) {
  await setListFont(page, size);
  await waitFor(page, () => window.DivadiSetlistProfile.snapshot().dirty.length === 1);
  await page.clock.runFor(pastDebounce);
}

describe('member profile through the program', () => {
  // Edits go out as revisions; another device's write meanwhile (409) is
  // kept apart and applied again; a refused precondition (412) keeps the
  // edit on this device until the service takes it. Only what the service
  // confirmed reaches the program's cache.
  test('edits, a 409 and a 412', async (t) => {
    const program = await linkedProgram(t);
    const page = await profilePage(t, await program.browser(), program.divadi, 1);
    await pauseAhead(page);
    await editListFont(page, 18);
    await revision(page, 2);
    assert.equal((await onlineDocument(program)).data.preferences.setlist.listFont, 18);
    assert.deepEqual(await cachedRevisions(program), [2]);

    // The other device writes after this sync read the profile, before its
    // write arrives.
    const theirs = { preferences: { mix: {}, setlist: { listFont: 16, titleColors: false } }, mix_profiles: {} };
    await program.service.command('hold', { key: 'PUT member-profile' });
    await editListFont(page, 24);
    await until(async () => (await writesAt(program, '"2"')) === 1, 'the write over revision 2');
    await program.service.command('write profile', { token, data: theirs });
    await program.service.command('release', { key: 'PUT member-profile' });
    await status(page, 'conflict');
    const kept = await snapshot(page);
    assert.equal(kept.revision, 3);
    assert.equal(kinds(kept).at(-1), 'compare-and-swap-conflict');
    assert.deepEqual([(await preferences(page)).listFont, (await preferences(page)).titleColors], [16, false]);
    assert.deepEqual(await cachedRevisions(program), [2]);
    page.once('dialog', (dialog) => dialog.accept());
    await page.locator('.member-profile-kept button').last().evaluate((button) => button.click());
    await waitFor(page, () => window.DivadiSetlistProfile.snapshot().dirty.length === 1);
    await page.clock.runFor(pastDebounce);
    await revision(page, 4);
    assert.deepEqual((await onlineDocument(program)).data.preferences.setlist, { listFont: 24, titleColors: false });
    assert.deepEqual(await cachedRevisions(program), [4]);

    await program.service.command('answer', { key: 'PUT member-profile', status: 412, body: '{"error":"Revisie verouderd"}' });
    await editListFont(page, 20);
    await status(page, 'offline');
    assert.equal((await snapshot(page)).dirty.length, 1);
    assert.equal((await onlineDocument(program)).revision, 4);
    assert.deepEqual(await cachedRevisions(program), [4]);
    await program.service.command('forget', { key: 'PUT member-profile' });
    await online(page);
    await revision(page, 5);
    assert.equal((await onlineDocument(program)).data.preferences.setlist.listFont, 20);
    assert.deepEqual(await cachedRevisions(program), [5]);
  });

  // Without internet the page keeps its edit and the program answers from
  // its cache, also after a restart to a browser that has nothing stored;
  // a document of another member is refused and caches nothing.
  test('offline, another member, the cache across a restart', async (t) => {
    const program = await linkedProgram(t);
    const firstBrowser = await program.browser();
    const first = await profilePage(t, firstBrowser, program.divadi, 1);
    await pauseAhead(first);
    await editListFont(first, 18);
    await revision(first, 2);

    for (const key of ['GET member-profile', 'PUT member-profile']) await program.service.command('drop', { key });
    await editListFont(first, 20);
    await status(first, 'offline');
    assert.deepEqual([(await snapshot(first)).dirty.length, (await snapshot(first)).revision], [1, 2]);
    assert.deepEqual(await cachedRevisions(program), [2]);

    // Finished before the program it talks to stops: a call it makes then
    // would find no one listening.
    await firstBrowser.finish(first);
    await program.divadi.stop();
    await program.start();
    const fresh = await openPage(t, await program.browser(), program.divadi);
    await status(fresh, 'offline');
    // The program's cache holds revision 2; the offline edit comes along
    // through the program's band journal.
    const cached = await snapshot(fresh);
    assert.deepEqual([cached.member, cached.revision, cached.confirmed.data.preferences.setlist.listFont], ['Anna', 2, 18]);
    await waitFor(fresh, () => window.DivadiSetlistProfile.snapshot().data.preferences.setlist.listFont === 20);

    const other = { protocol: onlineTag, namespace: bandNamespace, member: 'Bram', revision: 7, updated_at: null, data: {} };
    await program.service.command('answer', { key: 'GET member-profile', status: 200, body: JSON.stringify(other) });
    await pauseAhead(fresh);
    await online(fresh);
    await waitFor(fresh, (text) => window.DivadiSetlistProfile.snapshot().error === text, 'Online profiel hoort bij een andere gebruiker of brug');
    assert.equal((await snapshot(fresh)).revision, 2);
    assert.deepEqual(await cachedRevisions(program), [2]);

    for (const key of ['GET member-profile', 'PUT member-profile']) await program.service.command('forget', { key });
    await online(fresh);
    await revision(fresh, 3);
    assert.equal((await onlineDocument(program)).data.preferences.setlist.listFont, 20);
    assert.deepEqual(await cachedRevisions(program), [3]);
  });
});
