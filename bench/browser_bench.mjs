// The browser core's costs, each beside its floor from the same run:
//
//   node bench/browser_bench.mjs [core .wasm] [divadi-core-call] [songs] [divadi]
//
// - a paired LAN page's reload to its first painted current song over the
//   band device's bridge, beside the desktop page's reload over the IPC
//   stand-in (bench/lan_reload.mjs), both in Chromium against the program,
//   the LAN page from the maker's site on a loopback HTTPS server with the
//   browser's cache on, as a phone that loaded the page before has it;
// - loading the core as the page loads it (fetched from a loopback HTTP
//   server, compiled while streaming, instantiated) beside a plain fetch of
//   its bytes from the same server, in Chromium and in Node, every run
//   compiling afresh, and modules without code of the core's size and
//   smaller, each beside a fetch of its bytes: what the engine takes for
//   the bytes alone; and in Chromium the core's load and fetch over a link
//   of a phone's Wi-Fi speed (bench/core_load.mjs);
// - one `song/select` as the page runs it (a core over the stored snapshot,
//   the request, the new snapshot) at the given library size, beside the
//   same request in the native build, timed inside divadi-core-call (its
//   start and the copies through its pipes are no part of the call).
// Each figure is the median of its runs; the ratio is figure / floor.

import { spawnSync } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';

import init, { BrowserCore } from '../ui/src/wasm/divadi_browser_core.js';
import { chromiumCoreLoad, nodeCoreLoad } from './core_load.mjs';
import { lanReload } from './lan_reload.mjs';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..');
const wasmPath = resolve(process.argv[2] || join(repo, 'build/default/wasm/core/wasm/divadi_browser_core_bg.wasm'));
const nativePath = resolve(process.argv[3] || join(repo, 'build/default/core/wasm/divadi-core-call'));
const songCount = Number(process.argv[4] || 2000);
const divadiPath = resolve(process.argv[5] || join(repo, 'build/default/app/divadi'));

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function timed(runs, run) {
  const times = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    await run(i);
    times.push(performance.now() - start);
  }
  return median(times);
}

function report(name, figure, floorName, floor) {
  console.log(`${name}: ${figure.toFixed(2)} ms; ${floorName}: ${floor.toFixed(2)} ms; ratio ${(figure / floor).toFixed(2)}`);
}

const bytes = await readFile(wasmPath);
for (const [where, measure] of [['Chromium', chromiumCoreLoad], ['Node', nodeCoreLoad]]) {
  const core = await measure(wasmPath);
  report(`core load in ${where} (fetch, streaming compile, instantiate)`, core.load, 'plain fetch of its bytes', core.fetch);
  report(`core load in ${where}`, core.load, 'a module of its size without code, compiled the same way', core.blank);
  for (const [size, compiled, fetched] of core.smaller) {
    report(`a module of ${Math.round(size / 1024)} KiB without code, compiled in ${where} as the core is`, compiled, 'plain fetch of its bytes', fetched);
  }
  if (core.paced) report(`core load in ${where} over a link of about 100 Mbit/s`, core.paced[0], 'plain fetch of its bytes over it', core.paced[1]);
}

await init(bytes);
const ids = Array.from({ length: songCount }, (_, i) => `${(i + 1).toString(16).padStart(8, '0')}-0000-4000-8000-000000000000`);
const making = new BrowserCore('');
for (const [i, id] of ids.entries()) {
  making.request('song/edit', JSON.stringify({ song: { id, title: `Nummer ${String(i).padStart(4, '0')}` }, heads: [] }));
}
const snapshot = making.snapshot();
making.free();

const select = (i) => JSON.stringify({ id: ids[(i * 7) % ids.length] });
const inCore = await timed(30, (i) => {
  const core = new BrowserCore(snapshot);
  core.request('song/select', select(i));
  core.snapshot();
  core.free();
});
// The median of `runs` calls on one input, in milliseconds.
function nativeCall(operation, input, runs) {
  const run = spawnSync(nativePath, [operation, String(runs)], { input, maxBuffer: 64 << 20 });
  if (run.status !== 0) throw new Error(`divadi-core-call ${operation}: ${run.stderr || run.stdout}`);
  return Number(run.stdout.toString()) / 1000;
}
const nativeSelect = nativeCall('library/request', `${snapshot}\0song/select\0${select(0)}`, 15);
report(`song/select in the core at ${songCount} songs`, inCore, 'the native build', nativeSelect);

const [lanPage, desktopPage, maker] = await lanReload(divadiPath, songCount);
report(`LAN page reload to the painted song at ${songCount} songs`, lanPage, 'the desktop page over the IPC', desktopPage);
console.log(`maker site over its loads: ${maker.sent} files sent, ${maker.held} answered 304 from the browser's cache`);
