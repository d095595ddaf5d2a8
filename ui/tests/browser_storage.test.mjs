// Browser storage in Chromium's own indexed database, with two windows of
// one origin: compare-and-set between them, one signing key for both, the
// library's changes through the browser core, and a logout in one window
// that stops the other.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from './support/browser.mjs';

const executable = process.env.DIVADI_EXECUTABLE;
assert.ok(executable, 'DIVADI_EXECUTABLE must name the program');
const copy = join(dirname(dirname(executable)), 'ui', 'web');
const sources = join(dirname(fileURLToPath(import.meta.url)), '..', 'src');
const origin = 'https://storage.divadi.test';
const page = '<!doctype html><html lang="nl"><head><meta charset="utf-8"><base href="/"><title>opslag</title></head><body></body></html>';

let browser;

before(async () => {
  browser = await launchBrowser();
  const headers = { 'Content-Security-Policy': "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'" };
  await browser.context.route(`${origin}/**`, async (route) => {
    const path = new URL(route.request().url()).pathname;
    const script = (body) => route.fulfill({ status: 200, headers: { ...headers, 'Content-Type': 'text/javascript' }, body });
    if (path === '/') return route.fulfill({ status: 200, headers: { ...headers, 'Content-Type': 'text/html' }, body: page });
    if (path.startsWith('/wasm/')) {
      const type = path.endsWith('.wasm') ? 'application/wasm' : 'text/javascript';
      return route.fulfill({ status: 200, headers: { ...headers, 'Content-Type': type }, body: await readFile(join(copy, path)) });
    }
    const match = /^\/(web|shell|lib)\/([a-z-]+\.js)$/.exec(path);
    if (match) return script(await readFile(join(sources, match[1], match[2])));
    return route.fulfill({ status: 404, body: '' });
  });
});

after(async () => {
  await browser?.close();
});

// Where a window's library runs its core: on the page's thread, or in the
// core's worker as the LAN page runs it.
const hosts = ['inline', 'worker'];

// A window with the storage and library modules on `window.t`; `host()`
// makes a core host of the kind `host` names.
async function openWindow(t, allow, host = 'inline') {
  const tab = await browser.newPage(t, { allow });
  await tab.goto(origin + '/');
  await tab.evaluate(async (kind) => {
    const [{ Storage }, { Library }, { WorkerCore }, core] = await Promise.all([
      import('/web/storage.js'),
      import('/web/library.js'),
      import('/web/core-host.js'),
      import('/wasm/divadi_browser_core.js'),
    ]);
    await core.default();
    const made = { inline: () => undefined, worker: () => new WorkerCore('/wasm/divadi_browser_core_worker.js', Promise.resolve(core)) };
    // Each kind keeps a database of its own: the tests that run once per
    // kind each start from an empty library.
    const storage = new Storage(kind === 'inline' ? 'divadi-apps-test' : `divadi-apps-test-${kind}`, { timeoutMs: 10_000 });
    window.t = { storage, library: new Library(storage, core.BrowserCore, made[kind]()), Storage, Core: core.BrowserCore, host: made[kind] };
  }, host);
  return tab;
}

test('two windows share records by compare-and-set and agree on one key', async (t) => {
  const [one, two] = [await openWindow(t), await openWindow(t)];
  // Both start from the same generation: one write lands, the other is told.
  const first = await one.evaluate(() => window.t.storage.get('cloud'));
  assert.equal(first, null);
  const [a, b] = await Promise.all([
    one.evaluate(() => window.t.storage.cas('cloud', 0, { from: 'one' })),
    two.evaluate(() => window.t.storage.cas('cloud', 0, { from: 'two' })),
  ]);
  assert.equal(a !== b, true);
  // Updates from both windows both land, whichever retries.
  await Promise.all(
    [one, two].map((tab, i) =>
      tab.evaluate((name) => window.t.storage.update('cloud', (old) => ({ ...old, [name]: true })), `w${i}`),
    ),
  );
  const cloud = await one.evaluate(() => window.t.storage.get('cloud'));
  assert.equal(cloud.generation, 3);
  assert.equal(cloud.w0 && cloud.w1, true);
  // An update that changes nothing writes nothing.
  await two.evaluate(() => window.t.storage.update('cloud', (old) => old));
  assert.equal((await one.evaluate(() => window.t.storage.get('cloud'))).generation, 3);
  const keys = await Promise.all([one, two].map((tab) => tab.evaluate(() => window.t.storage.identity().then((r) => [r.id, r.public_key, r.key.extractable]))));
  assert.deepEqual(keys[0], keys[1]);
  assert.equal(keys[0][2], false);
  assert.equal(atob(keys[0][1]).length, 65);
});

test('a change inside one transaction loses no change of another window and keeps a refused record', async (t) => {
  const [one, two] = [await openWindow(t), await openWindow(t)];
  await Promise.all(
    [one, two].map((tab, i) =>
      tab.evaluate((name) => window.t.storage.updateAtOnce('notes', (old) => ({ ...old, [name]: true })), `w${i}`),
    ),
  );
  const [notes, none] = await one.evaluate(() => window.t.storage.getMany(['notes', 'no-such-record']));
  assert.equal(notes.generation, 2);
  assert.equal(notes.w0 && notes.w1, true);
  assert.equal(none, null);
  // The object it was given writes nothing; what the change throws is the
  // update's failure, and the record stays.
  assert.equal((await two.evaluate(() => window.t.storage.updateAtOnce('notes', (old) => old))).generation, 2);
  const refused = await two.evaluate(() =>
    window.t.storage
      .updateAtOnce('notes', () => {
        throw new Error('Geweigerd.');
      })
      .then(() => null, (error) => error.message),
  );
  assert.equal(refused, 'Geweigerd.');
  assert.deepEqual(await one.evaluate(() => window.t.storage.get('notes')), notes);
});

for (const host of hosts) test(`library changes run through the core (${host}) and tell the other window`, async (t) => {
  const [one, two] = [await openWindow(t, [], host), await openWindow(t, [], host)];
  await two.evaluate(() => {
    window.heard = new Promise((resolve) => window.addEventListener('divadi-library', resolve, { once: true }));
  });
  const id = '11111111-1111-4111-8111-111111111111';
  await one.evaluate((songId) => window.t.library.request('song/edit', { song: { id: songId, title: 'Alpha' }, heads: [] }), id);
  await two.evaluate(() => window.heard);
  const state = await two.evaluate(() => window.t.library.state());
  assert.deepEqual(state.songs.map((song) => song.title), ['Alpha']);
  // A refused change answers the core's message and keeps the library.
  const refused = await one.evaluate(() => window.t.library.request('song/nope', {}).then(() => null, (error) => error.message));
  assert.equal(refused, 'Onbekende zezododaactie');
  // Positions of a retired session are ignored even with a higher sequence.
  const follow = (stamped) =>
    one.evaluate(({ stamped: s }) => window.t.library.follow('dev-a', s, () => true), { stamped });
  assert.equal(await follow({ session: 's1', sequence: 1, position: { current: id, set: null, index: 0 } }), true);
  assert.equal(await follow({ session: 's2', sequence: 1, position: { current: null, set: null, index: null } }), true);
  assert.equal(await follow({ session: 's1', sequence: 9, position: { current: id, set: null, index: 0 } }), false);
  const record = await one.evaluate(() => window.t.storage.get('setlist'));
  assert.deepEqual(record.follower, { source: 'dev-a', session: 's2', sequence: 1, retired: ['s1'] });
  const bad = await one.evaluate(() => window.t.library.follow('dev-a', { session: 's2', sequence: -1 }, () => true).catch((e) => e.message));
  assert.equal(bad, 'Nummerpositie ongeldig.');
});

// A leader claim is kept only when it is newer than the stored one, and
// the claim kept is the answer either way.
test('the library keeps the newer leader claim and answers the one it kept', async (t) => {
  const tab = await openWindow(t);
  const leader = '44444444-4444-4444-8444-444444444444';
  const choice = '55555555-5555-4555-8555-555555555555';
  const claim = (milliseconds) => ({ version: 1, leader, milliseconds, counter: 0, choice });
  const accept = (incoming) => tab.evaluate((c) => window.t.library.acceptLeadership(c), incoming);
  assert.deepEqual(await accept(claim(5)), claim(5));
  assert.deepEqual(await accept(claim(9)), claim(9));
  assert.deepEqual(await accept(claim(7)), claim(9));
  assert.deepEqual((await tab.evaluate(() => window.t.storage.get('setlist'))).leadership, claim(9));
});

// The digest a change stores beside its snapshot stands only for that
// snapshot: a write that keeps the record's other members (a window on an
// older version) must not leave the old digest standing for a new library.
test('the library digest follows the stored snapshot, also after a write that knows no digest', async (t) => {
  const [one, two] = [await openWindow(t), await openWindow(t)];
  const digests = await one.evaluate(async () => {
    const { storage, library, Core } = window.t;
    const fresh = async () => {
      const core = new Core((await storage.get('setlist')).snapshot);
      try {
        return core.digest();
      } finally {
        core.free();
      }
    };
    const edit = (id, title) => library.request('song/edit', { song: { id, title }, heads: [] });
    await edit('22222222-2222-4222-8222-222222222222', 'Alpha');
    const first = { snapshot: (await storage.get('setlist')).snapshot, digest: await library.digest(), fresh: await fresh() };
    await edit('33333333-3333-4333-8333-333333333333', 'Beta');
    const second = { digest: await library.digest(), fresh: await fresh() };
    await storage.update('setlist', (old) => ({ ...old, snapshot: first.snapshot }));
    return { first, second, back: await library.digest() };
  });
  assert.equal(digests.first.digest, digests.first.fresh);
  assert.equal(digests.second.digest, digests.second.fresh);
  assert.notEqual(digests.second.digest, digests.first.digest);
  assert.equal(digests.back, digests.first.digest);
  assert.equal(await two.evaluate(() => window.t.library.digest()), digests.first.digest);
});

// An answer holds the digest of the snapshot it shows, equal to what the
// library answers right after it: after a change, after a call that leaves
// the record as it was, and over a record whose stored digest belongs to
// another snapshot; before any record is stored, it holds none.
for (const host of hosts) test(`an answer of the library (${host}) holds the digest of its snapshot`, async (t) => {
  const one = await openWindow(t, [], host);
  const { unstored, rows } = await one.evaluate(async (kind) => {
    const { answerDigest, Library } = await import('/web/library.js');
    const storage = new window.t.Storage(`divadi-apps-digest-test-${kind}`, { timeoutMs: 10_000 });
    const library = new Library(storage, window.t.Core, window.t.host());
    const generation = async () => (await storage.get('setlist'))?.generation ?? null;
    const device = () => library.request('device/initialize', { name: 'Telefoon', platform: 'Web', model: '' });
    const unstored = (await library.state())[answerDigest] ?? null;
    const rows = [];
    const row = async (name, call) => {
      const before = await generation();
      const answer = await call();
      rows.push({ name, answered: answer[answerDigest], digest: await library.digest(), wrote: before !== (await generation()) });
    };
    await row('change', () => library.request('song/edit', { song: { id: '44444444-4444-4444-8444-444444444444', title: 'Gamma' }, heads: [] }));
    const first = (await storage.get('setlist')).snapshot;
    await row('device', device);
    const second = (await storage.get('setlist')).snapshot;
    await row('same device', device);
    await row('state', () => library.state());
    await row('state by request', () => library.request('state', {}));
    // An older snapshot beside the digest of the one after it.
    const older = (snapshot) => storage.update('setlist', (old) => ({ ...old, snapshot }));
    await older(first);
    await row('stale state', () => library.state());
    await row('later change', () => library.request('song/edit', { song: { id: '55555555-5555-4555-8555-555555555555', title: 'Delta' }, heads: [] }));
    await older(second);
    await row('stale same device', device);
    return { unstored, rows };
  }, host);
  assert.equal(unstored, null);
  for (const { name, answered, digest } of rows) assert.equal(answered, digest, name);
  const wrote = Object.fromEntries(rows.map(({ name, wrote }) => [name, wrote]));
  assert.deepEqual(wrote, {
    change: true,
    device: true,
    'same device': false,
    state: false,
    'state by request': false,
    'stale state': false,
    'later change': true,
    'stale same device': false,
  });
  const digest = (name) => rows.find((row) => row.name === name).digest;
  assert.equal(digest('stale state'), digest('change'));
  assert.equal(digest('stale same device'), digest('device'));
  assert.notEqual(digest('later change'), digest('device'));
});

// The job runs apart from the write that stores its outcome: a change that
// another window's write overtook runs again on the newer record and loses
// neither, and a follow that is no longer allowed once its job ran stores
// nothing.
test('a change overtaken by another window runs again on the newer record', async (t) => {
  const [one, two] = [await openWindow(t), await openWindow(t)];
  // One window's core holds each job until the test lets it go, so that
  // the other can write meanwhile; `window.held` counts its jobs.
  await one.evaluate(async () => {
    const [{ Library }, { InlineCore }] = await Promise.all([import('/web/library.js'), import('/web/core-host.js')]);
    const inline = new InlineCore(window.t.Core);
    window.held = 0;
    const host = {
      async run(job) {
        window.held += 1;
        await new Promise((resolve) => (window.holding = resolve));
        window.holding = null;
        return inline.run(job);
      },
    };
    window.slow = new Library(new window.t.Storage('divadi-apps-overtaken-test', { timeoutMs: 10_000 }), window.t.Core, host);
  });
  await two.evaluate(async () => {
    const { Library } = await import('/web/library.js');
    window.quick = new Library(new window.t.Storage('divadi-apps-overtaken-test', { timeoutMs: 10_000 }), window.t.Core);
  });
  const edit = (id, title) => ({ song: { id, title }, heads: [] });
  const letGo = () => one.waitForFunction(() => window.holding).then(() => one.evaluate(() => window.holding()));
  await one.evaluate((body) => {
    window.asked = window.slow.request('song/edit', body);
  }, edit('66666666-6666-4666-8666-666666666666', 'Eerste'));
  await one.waitForFunction(() => window.holding);
  await two.evaluate((body) => window.quick.request('song/edit', body), edit('77777777-7777-4777-8777-777777777777', 'Tweede'));
  await letGo();
  await letGo();
  assert.equal(await one.evaluate(async () => (await window.asked, window.held)), 2);
  const titles = await two.evaluate(async () => (await window.quick.state()).songs.map((song) => song.title).sort());
  assert.deepEqual(titles, ['Eerste', 'Tweede']);

  const before = await two.evaluate(async () => (await new window.t.Storage('divadi-apps-overtaken-test').get('setlist')).generation);
  await one.evaluate(() => {
    window.allowed = true;
    window.followed = window.slow.follow('dev-a', { session: 's1', sequence: 1, position: { current: null, set: null, index: null } }, () => window.allowed);
  });
  await one.waitForFunction(() => window.holding);
  await one.evaluate(() => {
    window.allowed = false;
    window.holding();
  });
  assert.equal(await one.evaluate(() => window.followed), false);
  const after = await two.evaluate(async () => await new window.t.Storage('divadi-apps-overtaken-test').get('setlist'));
  assert.equal(after.generation, before);
  assert.equal(after.follower, undefined);
});

// A worker that cannot start, or cannot be handed the compiled module,
// leaves its jobs to the page, which answers them as the worker would have.
test('the core runs on the page when its worker cannot start or take the module', async (t) => {
  const tab = await openWindow(t, [/no-such-worker/, /Browserkern-werker/]);
  const rows = await tab.evaluate(async () => {
    const { Library } = await import('/web/library.js');
    const { WorkerCore } = await import('/web/core-host.js');
    const core = await import('/wasm/divadi_browser_core.js');
    const causes = {
      'no worker script': () => new WorkerCore('/no-such-worker.js', Promise.resolve(core)),
      'no module to share': () =>
        new WorkerCore('/wasm/divadi_browser_core_worker.js', Promise.resolve({ BrowserCore: core.BrowserCore, loadedModule: () => null })),
    };
    const rows = {};
    for (const [cause, host] of Object.entries(causes)) {
      const storage = new window.t.Storage(`divadi-apps-no-worker-${cause.replaceAll(' ', '-')}`, { timeoutMs: 10_000 });
      const library = new Library(storage, core.BrowserCore, host());
      await library.request('song/edit', { song: { id: '88888888-8888-4888-8888-888888888888', title: 'Zonder werker' }, heads: [] });
      const refused = await library.request('song/nope', {}).then(() => null, (error) => error.message);
      rows[cause] = { titles: (await library.state()).songs.map((song) => song.title), refused };
    }
    return rows;
  });
  for (const [cause, row] of Object.entries(rows)) assert.deepEqual(row, { titles: ['Zonder werker'], refused: 'Onbekende zezododaactie' }, cause);
});

test('a logout in one window stops the other', async (t) => {
  const [one, two] = [await openWindow(t), await openWindow(t)];
  assert.equal(await two.evaluate(() => window.t.storage.get('cloud').then(() => 'read')), 'read');
  await one.evaluate(() => localStorage.setItem('divadi-web-logout', 'pending:e1'));
  // Another window's localStorage takes the write a moment later, with its
  // storage event: wait for it there.
  await two.waitForFunction(() => localStorage.getItem('divadi-web-logout') === 'pending:e1');
  const texts = await two.evaluate(async () => {
    const seen = [];
    for (const key of ['cloud', 'setlist']) seen.push(await window.t.storage.get(key).then(() => 'read', (error) => error.message));
    return seen;
  });
  const loggedOut =
    'Deze websessie is uitgelogd. Rond het uitloggen af in het oorspronkelijke venster en open de app opnieuw om in te loggen.';
  assert.deepEqual(texts, [loggedOut, loggedOut]);
  // Only the pending epoch that is still current may wipe.
  assert.equal(await one.evaluate(() => new window.t.Storage('divadi-apps-test').logoutClear('pending:other')), false);
  assert.equal(await one.evaluate(() => new window.t.Storage('divadi-apps-test').logoutClear('pending:e1')), true);
  await one.evaluate(() => localStorage.setItem('divadi-web-logout', 'e2'));
  assert.equal(await one.evaluate(() => new window.t.Storage('divadi-apps-test').get('cloud')), null);
});

// The web logout's wipe, online and in local mode with the device away.
test('a logout wipes the web apps\' records and keys, and waits for an offline device', async (t) => {
  let logoutAnswer = 200;
  await browser.context.route(`${origin}/api/bandapp/v1/web/logout`, (route) => route.fulfill({ status: logoutAnswer, body: '{}' }));
  await browser.context.route(`${origin}/local/logout`, (route) => route.abort('connectionrefused'));
  // The band device is away: its cookie sign-off cannot reach it.
  const tab = await openWindow(t, [/\/local\/logout/]);
  await tab.evaluate(() => import('/web/password-access.js').then((module) => (window.t.access = module)));
  const purge = (localMode) =>
    tab.evaluate(async (local) => {
      const epoch = `pending:${Date.now()}`;
      localStorage.setItem('divadi-web-logout', epoch);
      const storage = new window.t.Storage('divadi-apps-test');
      const warning = await window.t.access.purgeWebLogout(storage, epoch, { localMode: local });
      return { warning, epoch: localStorage.getItem('divadi-web-logout'), keys: Object.keys(localStorage).sort() };
    }, localMode);
  const seed = () =>
    tab.evaluate(async () => {
      localStorage.setItem('divadi-web-logout', 'e0');
      const storage = new window.t.Storage('divadi-apps-test');
      await storage.cas('setlist', (await storage.get('setlist'))?.generation ?? 0, { snapshot: 'x' });
      localStorage.setItem('setlist.view.v1', '1');
      localStorage.setItem('divadi-access-setlist', 'a');
      localStorage.setItem('keep-me', '1');
      storage.close();
    });
  await seed();
  const online = await purge(false);
  assert.equal(online.warning, '');
  assert.match(online.epoch, /^complete:\d+-0\.\d+/);
  assert.deepEqual(online.keys, ['divadi-web-logout', 'keep-me']);
  await seed();
  const local = await purge(true);
  assert.equal(local.warning, 'De lokale sessiecookie kon niet worden afgemeld. Blijf op deze pagina en probeer opnieuw zodra het bandtoestel bereikbaar is.');
  assert.match(local.epoch, /^pending:/);
  assert.deepEqual(local.keys, ['divadi-web-local-logout-pending', 'divadi-web-logout', 'keep-me']);
  const left = await tab.evaluate(async () => {
    localStorage.setItem('divadi-web-logout', 'e1');
    return new window.t.Storage('divadi-apps-test').get('setlist');
  });
  assert.equal(left, null);
});

// A password login's reply replaces the access only while the grant it was
// asked under is still the stored one.
test('a login reply is taken in once, and refused after another window changed the access', async (t) => {
  const tab = await openWindow(t);
  const result = await tab.evaluate(async () => {
    localStorage.setItem('divadi-web-logout', 'e5');
    const { commitWebAccess } = await import('/web/password-access.js');
    const storage = new window.t.Storage('divadi-apps-test');
    const identity = await storage.identity();
    const grant = (n) => ({
      payload: JSON.stringify({ browser: identity.id, public_key: identity.public_key, service: 'setlist', namespace: 'band', member: 'library', writable: false, expires: Math.floor(Date.now() / 1000) + 86_400 * n }),
      signature: 's', certificate: 'c', intermediate: 'i',
    });
    const reply = (n) => ({ protocol: 'divadi-web-password-1', grant: grant(n), root: 'ab'.repeat(32), namespace: 'band', endpoints: [], member: 'Anna', local_ticket: null });
    const before = await storage.get('bridge-setlist');
    await commitWebAccess(storage, 'setlist', identity, before, reply(90));
    const password = await storage.get('web-password-setlist');
    const follow = await storage.get('web-follow');
    // A reply asked for under the old (now replaced) grant.
    const stale = await commitWebAccess(storage, 'setlist', identity, before, reply(91)).then(() => null, (error) => error.message);
    const wrong = await commitWebAccess(storage, 'mix', identity, null, reply(91)).then(() => null, (error) => error.message);
    return { member: password.member, certificate: password.certificate, follow: follow.enabled, stale, wrong, access: !!localStorage.getItem('divadi-access-setlist') };
  });
  assert.deepEqual(result, {
    member: 'Anna',
    certificate: `/api/bandapp/v1/browser/profile/${'ab'.repeat(32)}.mobileconfig`,
    follow: true,
    stale: 'De toegang is in een ander venster gewijzigd. Open de webapp opnieuw; je gegevens blijven bewaard.',
    wrong: 'De ontvangen toegang hoort niet bij deze webapp.',
    access: true,
  });
});
