// The browser's online library against a loopback HTTPS stand-in of the
// maker's service that checks every key proof: a browser with a band grant
// and a phone with a device code share a library; bad manifests and
// packages, a refused upload, the agenda's spacing and a link changed during
// a sync.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from './support/browser.mjs';
import { startCloudService } from './support/cloud-service.mjs';

const executable = process.env.DIVADI_EXECUTABLE;
assert.ok(executable, 'DIVADI_EXECUTABLE must name the program');
const copy = join(dirname(dirname(executable)), 'ui', 'web');
const sources = join(dirname(fileURLToPath(import.meta.url)), '..', 'src');
const origin = 'https://divadi.nl';
const page = '<!doctype html><html lang="nl"><head><meta charset="utf-8"><title>online</title></head><body></body></html>';
const texts = {
  devicesInvalid: 'Online apparatenlijst ongeldig.',
  packageUnusable: 'Een online pakket is onbruikbaar; de vorige goede kopie en je eigen gegevens blijven bewaard.',
  conflict: 'Online gewijzigd; wordt bij de volgende ronde opgehaald.',
  changed: 'De online koppeling is intussen gewijzigd.',
  enrolling: 'De nieuwe koppeling wordt voorbereid. Wacht op de bibliotheek.',
};
const agenda = JSON.stringify({
  protocol: 'divadi-agenda-1',
  ics: 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//NL\r\nEND:VCALENDAR\r\n',
  fetched_at: '2026-12-16T12:00:00Z',
});

let service;
let browser;
let made = 0;

// A fresh device of the band: its id, token and name.
function newDevice(name) {
  made += 1;
  const digits = String(made).padStart(12, '0');
  return { id: `0c0ffee0-0000-4000-8000-${digits}`, token: `divadi_token1_${digits.padStart(64, 'a')}`, name };
}

before(async () => {
  service = await startCloudService();
  await service.command('agenda', { body: agenda });
  await service.command('pairing', { body: '{"leader":null}' });
  browser = await launchBrowser({ args: service.flags });
  const headers = { 'Content-Security-Policy': "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'" };
  await browser.context.route(`${origin}/**`, async (route) => {
    const path = new URL(route.request().url()).pathname;
    if (path.startsWith('/api/')) return route.fallback();
    const send = (type, body) => route.fulfill({ status: 200, headers: { ...headers, 'Content-Type': type }, body });
    if (path === '/') return send('text/html', page);
    if (path.startsWith('/wasm/')) {
      return send(path.endsWith('.wasm') ? 'application/wasm' : 'text/javascript', await readFile(join(copy, path)));
    }
    const match = /^\/(web|shell|lib)\/([a-z-]+\.js)$/.exec(path);
    if (match) return send('text/javascript', await readFile(join(sources, match[1], match[2])));
    return route.fulfill({ status: 404, body: '' });
  });
});

after(async () => {
  await browser?.close();
  await service?.stop();
});

// A window with its own browser storage and an online client on `window.t`.
async function openWindow(t, options = {}) {
  const tab = await browser.newPage(t, options);
  await tab.goto(`${origin}/`);
  made += 1;
  await tab.evaluate(async (name) => {
    const [{ Storage }, { Library }, { Cloud }, core] = await Promise.all([
      import('/web/storage.js'),
      import('/web/library.js'),
      import('/web/cloud.js'),
      import('/wasm/divadi_browser_core.js'),
    ]);
    await core.default();
    const storage = new Storage(name, { timeoutMs: 10_000 });
    const library = new Library(storage, core.BrowserCore);
    const cloud = new Cloud(storage, library, core.BrowserCore);
    const idle = () =>
      new Promise((resolve) => {
        const check = () => !cloud.busy && (cloud.removeEventListener('status', check), resolve(cloud.status()));
        cloud.addEventListener('status', check);
        check();
      });
    const titles = async () => (await library.state()).songs.map((song) => song.title).sort();
    const song = (id, title) => library.request('song/edit', { song: { id, title }, heads: [] });
    // A band grant for this browser's key, as the password login stores it.
    const grant = async (writable) => {
      const identity = await storage.identity();
      const claims = {
        browser: identity.id, public_key: identity.public_key, service: 'setlist', namespace: 'band-1',
        member: 'library', writable, expires: Math.floor(Date.now() / 1000) + 86_400,
      };
      const record = { grant: { payload: JSON.stringify(claims), signature: '', certificate: '', intermediate: '' }, root: 'r', namespace: 'band-1' };
      await storage.cas('bridge-setlist', 0, record);
      return identity.id;
    };
    const connect = async (token) => {
      await cloud.configure('cloud/connect', { code: `divadi-cloud-1|https://divadi.nl|${token}` });
      return idle();
    };
    const sync = async () => (cloud.sync(), idle());
    window.t = { storage, library, cloud, idle, titles, song, grant, connect, sync };
  }, `divadi-cloud-test-${made}`);
  return tab;
}

// A browser window on its own band grant, standing for `device`.
async function grantWindow(t, device, options = {}) {
  await service.command('device', device);
  const tab = await openWindow(t, options);
  const browserId = await tab.evaluate(() => window.t.grant(true));
  await service.command('browser', { browser: browserId, token: device.token });
  return tab;
}

// A new phone's window that connects with a device code; its first round
// passes over an unusable package and fails nothing.
async function unusableSeenByNewPhone(t) {
  const phone = newDevice('Telefoon');
  await service.command('device', phone);
  const reader = await openWindow(t);
  const read = await reader.evaluate((token) => window.t.connect(token), phone.token);
  assert.equal(read.error, '');
  assert.equal(read.warning, texts.packageUnusable);
  return reader;
}

async function requestsSince(count) {
  return (await service.command('log')).slice(count);
}

test('a browser with a band grant and a phone with a device code share one library', async (t) => {
  const laptop = newDevice('Laptop Anna');
  const phone = newDevice('Telefoon Bram');
  const writer = await grantWindow(t, laptop);
  await writer.evaluate(() => window.t.song('11111111-1111-4111-8111-111111111111', 'Alpha'));
  const before = (await service.command('log')).length;
  const written = await writer.evaluate(() => window.t.sync());
  assert.equal(written.error, '');
  assert.equal(written.configured && written.enabled && !written.read_only, true);
  assert.equal(written.name, 'Laptop Anna');
  assert.ok(written.last_success > 0);
  const raw = await writer.evaluate(() => window.t.library.raw());
  const stored = await service.command('entry', { device: laptop.id });
  assert.equal(stored.current, await writer.evaluate((text) => import('/web/bridge.js').then((m) => m.sha(text)), raw));
  const upload = (await requestsSince(before)).find((request) => request.key === 'PUT snapshot');
  assert.deepEqual(upload, { key: 'PUT snapshot', if_match: 'none', proof: true, bearer: false });
  assert.deepEqual([...new Set(await service.command('proofs'))], ['ok']);

  await service.command('device', phone);
  const reader = await openWindow(t);
  const mark = (await service.command('log')).length;
  const read = await reader.evaluate((token) => window.t.connect(token), phone.token);
  assert.equal(read.error, '');
  assert.equal(read.read_only, true);
  assert.equal(read.name, 'Telefoon Bram');
  assert.deepEqual(await reader.evaluate(() => window.t.titles()), ['Alpha']);
  const asked = await requestsSince(mark);
  assert.ok(asked.some((request) => request.key === `GET snapshots/${laptop.id}/${stored.current}`));
  // A device code reads only: it neither registers nor uploads.
  assert.deepEqual(asked.filter((request) => request.key.startsWith('PUT ')), []);
  assert.equal(asked.every((request) => request.bearer && !request.proof), true);
  // What was imported counts as seen: the next round fetches nothing.
  const again = (await service.command('log')).length;
  assert.equal((await reader.evaluate(() => window.t.sync())).error, '');
  assert.deepEqual((await requestsSince(again)).filter((request) => request.key.startsWith('GET snapshots/')), []);
});

test('a manifest the browser cannot trust stops the round before any package', async (t) => {
  const phone = newDevice('Telefoon');
  await service.command('device', phone);
  const many = Array.from({ length: 128 }, (_, i) => ({ id: `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`, name: `d${i}` }));
  for (const [why, devices] of [
    ['129 devices', [{ id: phone.id, name: phone.name }, ...many]],
    ['a tab in a name', [{ id: phone.id, name: 'Tele\tfoon' }]],
  ]) {
    const manifest = { protocol: 'divadi-cloud-1', max_bytes: 6291456, device_id: phone.id, devices };
    await service.command('answer', { key: 'GET manifest', status: 200, body: JSON.stringify(manifest) });
    const tab = await openWindow(t);
    const mark = (await service.command('log')).length;
    assert.equal((await tab.evaluate((token) => window.t.connect(token), phone.token)).error, texts.devicesInvalid, why);
    const keys = (await requestsSince(mark)).map((request) => request.key);
    assert.deepEqual(keys, ['GET manifest'], why);
  }
  await service.command('forget', { key: 'GET manifest' });
});

test('a package of the right size with another hash: the previous one is taken', async (t) => {
  const laptop = newDevice('Laptop');
  const writer = await grantWindow(t, laptop);
  await writer.evaluate(() => window.t.song('22222222-2222-4222-8222-222222222222', 'Beta één'));
  assert.equal((await writer.evaluate(() => window.t.sync())).error, '');
  await writer.evaluate(() => window.t.song('33333333-3333-4333-8333-333333333333', 'Gamma'));
  assert.equal((await writer.evaluate(() => window.t.sync())).error, '');
  await service.command('swap', { device: laptop.id });

  const reader = await unusableSeenByNewPhone(t);
  const titles = await reader.evaluate(() => window.t.titles());
  assert.ok(titles.includes('Beta één'));
  assert.ok(!titles.includes('Gamma'));
});

test('a package that fails the store check is unusable; an import refused otherwise fails the round', async (t) => {
  const laptop = newDevice('Laptop');
  const writer = await grantWindow(t, laptop);
  await writer.evaluate(() => window.t.song('44444444-4444-4444-8444-444444444444', 'Delta'));
  assert.equal((await writer.evaluate(() => window.t.sync())).error, '');
  // The device's next upload, true to its size and hash, in a format the
  // check does not know.
  const { current } = await service.command('entry', { device: laptop.id });
  await writer.evaluate(
    async ({ token, ifMatch }) => {
      const body = (await window.t.library.raw()).replace('divadi-sync-1', 'divadi-sync-9');
      const headers = { Authorization: `Bearer ${token}`, 'If-Match': ifMatch };
      const response = await fetch('/api/bandapp/v1/snapshot', { method: 'PUT', headers, body });
      if (!response.ok) throw new Error(`upload ${response.status}`);
    },
    { token: laptop.token, ifMatch: current },
  );

  const reader = await unusableSeenByNewPhone(t);
  assert.ok((await reader.evaluate(() => window.t.titles())).includes('Delta'));

  // A library that takes no change now refuses a usable package: the round
  // fails with its message instead of passing over the package.
  const tablet = newDevice('Tablet');
  await service.command('device', tablet);
  const paused = await openWindow(t);
  await paused.evaluate(() => window.t.library.enrollmentPause());
  const refused = await paused.evaluate((token) => window.t.connect(token), tablet.token);
  assert.equal(refused.error, texts.enrolling);
  assert.deepEqual(await paused.evaluate(() => window.t.titles()), []);
});

test('an upload the service refuses with 409 is fetched again next round', async (t) => {
  const laptop = newDevice('Laptop');
  const writer = await grantWindow(t, laptop, { allow: [/bandapp\/v1\/snapshot\b/] });
  await writer.evaluate(() => window.t.song('44444444-4444-4444-8444-444444444444', 'Delta'));
  await service.command('answer', { key: 'PUT snapshot', status: 409, body: '{}' });
  const refused = await writer.evaluate(() => window.t.sync());
  await service.command('forget', { key: 'PUT snapshot' });
  assert.equal(refused.error, texts.conflict);
  assert.equal(refused.last_success, 0);
  // The refused round wrote no record; the next one uploads.
  assert.equal(await writer.evaluate(() => window.t.storage.get('cloud')), null);
  assert.equal((await writer.evaluate(() => window.t.sync())).error, '');
  assert.ok((await service.command('entry', { device: laptop.id })).current);
});

test('a second agenda refresh within five minutes asks nothing', async (t) => {
  const phone = newDevice('Telefoon');
  await service.command('device', phone);
  const tab = await openWindow(t);
  // Other tests' devices may leave a package warning; the agenda adds none.
  assert.doesNotMatch((await tab.evaluate((token) => window.t.connect(token), phone.token)).warning, /Agenda/);
  const count = async () => (await service.command('log')).filter((request) => request.key === 'GET agenda').length;
  const first = await count();
  assert.equal(await tab.evaluate(() => window.t.cloud.refreshAgenda()), false);
  assert.equal(await count(), first);
  assert.equal(await tab.evaluate(() => window.t.cloud.refreshAgenda(true)), true);
  assert.equal(await count(), first + 1);
});

test('a link changed during a sync fails the round and writes nothing', async (t) => {
  const laptop = newDevice('Laptop');
  const writer = await grantWindow(t, laptop);
  await writer.evaluate(() => window.t.song('55555555-5555-4555-8555-555555555555', 'Epsilon'));
  assert.equal((await writer.evaluate(() => window.t.sync())).error, '');

  const phone = newDevice('Telefoon');
  await service.command('device', phone);
  const reader = await openWindow(t);
  await reader.evaluate((token) => window.t.connect(token), phone.token);
  await writer.evaluate(() => window.t.song('66666666-6666-4666-8666-666666666666', 'Zeta'));
  assert.equal((await writer.evaluate(() => window.t.sync())).error, '');
  const before = await reader.evaluate(() => window.t.titles());

  await service.command('hold', { key: 'GET manifest' });
  const mark = (await service.command('log')).length;
  await reader.evaluate(() => {
    window.round = window.t.sync();
  });
  while (!(await requestsSince(mark)).some((request) => request.key === 'GET manifest')) {
    await reader.evaluate(() => new Promise((resolve) => setTimeout(resolve, 20)));
  }
  const generation = await reader.evaluate(async () => {
    const record = await window.t.storage.update('cloud', (old) => ({ ...old, enabled: true }));
    return record.generation;
  });
  await service.command('release', { key: 'GET manifest' });
  const failed = await reader.evaluate(() => window.round);
  assert.equal(failed.error, texts.changed);
  assert.deepEqual(await reader.evaluate(() => window.t.titles()), before);
  assert.equal((await reader.evaluate(() => window.t.storage.get('cloud'))).generation, generation);
  assert.deepEqual((await requestsSince(mark)).map((request) => request.key), ['GET manifest']);
});

// A device code stays stored under a later band grant: the round writes
// back the stored link with what it saw, not the link it derived.
test('a round under a band grant keeps the stored device code', async (t) => {
  const phone = newDevice('Telefoon');
  await service.command('device', phone);
  const tab = await openWindow(t);
  assert.equal((await tab.evaluate((token) => window.t.connect(token), phone.token)).error, '');
  const browserId = await tab.evaluate(() => window.t.grant(false));
  await service.command('browser', { browser: browserId, token: phone.token });
  const mark = (await service.command('log')).length;
  const status = await tab.evaluate(() => window.t.sync());
  assert.equal(status.error, '');
  assert.equal(status.read_only, true);
  assert.ok((await requestsSince(mark)).every((request) => request.proof && !request.bearer));
  const record = await tab.evaluate(() => window.t.storage.get('cloud'));
  assert.equal(record.token, phone.token);
  assert.deepEqual(Object.keys(record).sort(), ['enabled', 'generation', 'leader', 'seen', 'token']);
});

test('a grant of another browser profile sends nothing', async (t) => {
  const tab = await openWindow(t);
  const mark = (await service.command('log')).length;
  const status = await tab.evaluate(async () => {
    const { storage } = window.t;
    const claims = { browser: crypto.randomUUID(), public_key: 'AAAA', service: 'setlist', namespace: 'band-1', writable: true, expires: 4e9 };
    await storage.cas('bridge-setlist', 0, { grant: { payload: JSON.stringify(claims), signature: '' }, root: 'r', namespace: 'band-1' });
    return window.t.sync();
  });
  assert.equal(status.error, 'Deze toegang hoort bij een ander browserprofiel. Meld je opnieuw aan met het bandwachtwoord.');
  assert.deepEqual(await requestsSince(mark), []);
});
