// The browser's online sync in Chromium against the loopback HTTPS stand-in
// of the maker's service, beside its floor from the same run:
//
//   node bench/cloud_bench.mjs [divadi executable] [songs] [runs]
//
// - one sync of a browser with a device code and an empty library that
//   imports another device's snapshot of the given size (manifest, the
//   snapshot's fetch, its SHA-256, the core's store check, the import and
//   the rest of the round);
// - the floor: the same snapshot fetched from the same stand-in in the same
//   page, hashed with SHA-256 and parsed as JSON.
// Each figure is the median of its runs; the ratio is figure / floor (the
// aim is at most 2).

import { readFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from '../ui/tests/support/browser.mjs';
import { startCloudService } from '../ui/tests/support/cloud-service.mjs';
import { startDivadi } from '../ui/tests/support/divadi.mjs';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..');
const executable = resolve(process.argv[2] || join(repo, 'build/default/app/divadi'));
process.env.DIVADI_EXECUTABLE = executable;
const songCount = Number(process.argv[3] || 2000);
const runs = Number(process.argv[4] || 7);
const copy = join(dirname(dirname(executable)), 'ui', 'web');
const sources = join(repo, 'ui', 'src');
const origin = 'https://divadi.nl';
const page = '<!doctype html><html lang="nl"><head><meta charset="utf-8"><title>bench</title></head><body></body></html>';

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const device = (n) => ({
  id: `b0000000-0000-4000-8000-${String(n).padStart(12, '0')}`,
  token: `divadi_token1_${String(n).padStart(64, '0')}`,
  name: `Apparaat ${n}`,
});

const service = await startCloudService();
const browser = await launchBrowser({ args: service.flags });
const test = { after() {} };
try {
  await browser.context.route(`${origin}/**`, async (route) => {
    const path = new URL(route.request().url()).pathname;
    if (path.startsWith('/api/')) return route.fallback();
    const send = (type, body) => route.fulfill({ status: 200, headers: { 'Content-Type': type }, body });
    if (path === '/') return send('text/html', page);
    if (path.startsWith('/wasm/')) return send(path.endsWith('.wasm') ? 'application/wasm' : 'text/javascript', await readFile(join(copy, path)));
    const match = /^\/(web|shell|lib)\/([a-z-]+\.js)$/.exec(path);
    if (match) return send('text/javascript', await readFile(join(sources, match[1], match[2])));
    return route.fulfill({ status: 404, body: '' });
  });
  await service.command('pairing', { body: '{"leader":null}' });
  // A fetch time the core reads (RFC 3339): one it refuses fails only the
  // agenda, as a warning, and the round would skip storing it.
  const agenda = { protocol: 'divadi-agenda-1', ics: 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n', fetched_at: new Date().toISOString() };
  await service.command('agenda', { body: JSON.stringify(agenda) });

  const tab = await browser.newPage(test);
  await tab.goto(`${origin}/`);
  await tab.evaluate(async () => {
    const [{ Storage }, { Library }, { Cloud }, core] = await Promise.all([
      import('/web/storage.js'),
      import('/web/library.js'),
      import('/web/cloud.js'),
      import('/wasm/divadi_browser_core.js'),
    ]);
    await core.default();
    let made = 0;
    window.bench = {
      // A browser on its own storage, linked by a device code.
      async client(token) {
        made += 1;
        const storage = new Storage(`divadi-cloud-bench-${made}`, { timeoutMs: 60_000 });
        const library = new Library(storage, core.BrowserCore);
        const cloud = new Cloud(storage, library, core.BrowserCore);
        await storage.cas('cloud', 0, { token, enabled: true, seen: {}, leader: null });
        return { storage, library, cloud };
      },
      async sync(client) {
        const start = performance.now();
        await client.cloud.sync();
        const spent = performance.now() - start;
        if (client.cloud.error || client.cloud.warning) throw new Error(client.cloud.error || client.cloud.warning);
        return spent;
      },
      async floor(token, path) {
        const start = performance.now();
        const response = await fetch(`/api/bandapp/v1/${path}`, { headers: { Authorization: `Bearer ${token}` }, cache: 'no-store' });
        const text = await response.text();
        await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text));
        JSON.parse(text);
        return performance.now() - start;
      },
    };
  });

  // Another device's snapshot: the store of a library the program made,
  // put on the stand-in as that device's upload.
  const writer = device(1);
  await service.command('device', writer);
  const line = 'la '.repeat(30) + '\n';
  const songs = Array.from({ length: songCount }, (_, i) => ({ title: `Nummer ${String(i).padStart(4, '0')}`, lyrics: line.repeat(10) }));
  const maker = await startDivadi();
  let snapshot;
  try {
    await maker.invoke('show_api', { path: 'library/import_songs', body: { songs } });
    snapshot = JSON.stringify(JSON.parse(await readFile(join(maker.dataFolder, 'library.json'), 'utf8')).store);
  } finally {
    await maker.stop();
  }
  const hash = await tab.evaluate((text) => import('/web/bridge.js').then((module) => module.sha(text)), snapshot);
  await tab.evaluate(
    async ({ token, text }) => {
      const response = await fetch('/api/bandapp/v1/snapshot', { method: 'PUT', headers: { Authorization: `Bearer ${token}`, 'If-Match': 'none' }, body: text });
      if (!response.ok) throw new Error(`upload ${response.status}`);
    },
    { token: writer.token, text: snapshot },
  );

  const syncs = [];
  const floors = [];
  for (let run = 0; run < runs; run++) {
    const reader = device(100 + run);
    await service.command('device', reader);
    floors.push(await tab.evaluate(({ token, path }) => window.bench.floor(token, path), { token: reader.token, path: `snapshots/${writer.id}/${hash}` }));
    syncs.push(
      await tab.evaluate(async (token) => {
        const client = await window.bench.client(token);
        const spent = await window.bench.sync(client);
        const songs = (await client.library.state()).songs.length;
        return { spent, songs };
      }, reader.token),
    );
  }
  const imported = new Set(syncs.map((sync) => sync.songs));
  if (imported.size !== 1 || !imported.has(songCount)) throw new Error(`imported ${[...imported]} songs`);
  const figure = median(syncs.map((sync) => sync.spent));
  const floor = median(floors);
  console.log(
    `online sync of ${songCount} songs (${(snapshot.length / 1024).toFixed(0)} KiB): ${figure.toFixed(1)} ms; ` +
      `fetch, SHA-256 and JSON parse of the same bytes: ${floor.toFixed(1)} ms; ratio ${(figure / floor).toFixed(2)}`,
  );
  await browser.finish(tab);
} finally {
  await browser.close();
  await service.stop();
}
