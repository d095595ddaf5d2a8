// Loading the browser core as the LAN page loads it (fetched, compiled while
// streaming, instantiated through the page's own loader) beside a plain
// fetch of its bytes, from one loopback HTTP server: in Chromium, in a page
// without a debugger's network agent (plain_chromium.mjs), and in Node.
// The two take turns, so that both meet the same state of the JIT, the
// collector and the connection (run one after the other, the first pays
// for warming them up). V8 keeps the code of a module it compiled while the
// module lives and takes it again for the same bytes, so every run asks for
// bytes of its own (the module with a custom section naming the run): each
// load compiles afresh, as a first visit does. A third figure compiles a
// module of the core's size that holds no code, only a custom section: what
// V8 and the browser take for the bytes alone, whatever the module holds.
// In Chromium the same is timed for such modules of a half, a quarter and an
// eighth of the core's size, each beside a plain fetch of its own bytes: the
// size above which the bytes alone cost more than half a fetch of them.
// Last, the core's load and its fetch over a link of about 100 Mbit/s (the
// server sends 64 KiB every 5 ms), as a phone on the band's Wi-Fi gets it:
// compiling while the bytes arrive hides most of what the engine takes.

import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';

import { loadCore } from '../ui/core/calls.mjs';
import { openPlainPage } from './plain_chromium.mjs';

const loader = join(dirname(fileURLToPath(import.meta.url)), '..', 'ui', 'core');

function leb128(value) {
  const bytes = [];
  for (let rest = value; ; rest >>>= 7) {
    if (rest < 0x80) return Buffer.from([...bytes, rest]);
    bytes.push((rest & 0x7f) | 0x80);
  }
}

// A custom section named `name` that holds `payload`.
function customSection(name, payload = Buffer.alloc(0)) {
  const label = Buffer.from(name);
  const body = Buffer.concat([leb128(label.length), label, payload]);
  return Buffer.concat([Buffer.from([0]), leb128(body.length), body]);
}

// `bytes` with a custom section named `name` at its end.
const namedCopy = (bytes, name) => Buffer.concat([bytes, customSection(name)]);

// A module of about `size` bytes that is one custom section of zeros.
function blankModule(size) {
  const head = Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]);
  return Buffer.concat([head, customSection('blank', Buffer.alloc(size - head.length - 16))]);
}

// The pace of the slow link: a piece of the module, then a pause.
const pacedPiece = 64 * 1024;
const pacedPause = 5;

async function sendPaced(answer, body) {
  for (let at = 0; at < body.length; at += pacedPiece) {
    if (at > 0) await sleep(pacedPause);
    answer.write(body.subarray(at, at + pacedPiece));
  }
  answer.end();
}

// The sizes of the code-free modules: the core's, then its fractions.
const blankSizes = (size) => [1, 2, 4, 8].map((part) => Math.round(size / part));

async function serve(wasm) {
  const sizes = blankSizes(wasm.length);
  const blanks = new Map(sizes.map((size) => [`/blank/${size}.wasm`, blankModule(size)]));
  const scripts = new Map([
    ['/calls.mjs', await readFile(join(loader, 'calls.mjs'))],
    ['/wasi.mjs', await readFile(join(loader, 'wasi.mjs'))],
  ]);
  const server = createServer((request, answer) => {
    const { pathname, search } = new URL(request.url, 'http://loopback');
    const paced = pathname === '/paced/core.wasm';
    const module = pathname === '/core.wasm' || paced ? wasm : blanks.get(pathname);
    if (module) {
      const body = namedCopy(module, search);
      answer.writeHead(200, { 'content-type': 'application/wasm', 'content-length': body.length, 'cache-control': 'no-store' });
      return paced ? sendPaced(answer, body) : answer.end(body);
    }
    const script = scripts.get(pathname);
    answer.writeHead(200, { 'content-type': script ? 'text/javascript' : 'text/html' });
    answer.end(script ?? '<!doctype html><title>kern</title>');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const close = () => {
    server.closeAllConnections();
    server.close();
  };
  return { base: `http://127.0.0.1:${server.address().port}`, sizes, close };
}

// The medians over `count` turns, in milliseconds: { load, fetch, blank } for
// the core, one [size, compile, fetch] per smaller code-free module and,
// after `pacedCount` turns over the slow link, paced: [load, fetch] (or
// null). Runs in Node and in the page alike, with `loadCore` as the page's
// loader has it.
async function turns({ count, base, sizes, pacedCount, loadCore }) {
  const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const timed = async (run) => {
    const start = performance.now();
    await run();
    return performance.now() - start;
  };
  const fetched = (path) => timed(async () => (await fetch(`${base}${path}`)).arrayBuffer());
  const compiled = (path) => timed(() => WebAssembly.compileStreaming(fetch(`${base}${path}`)));
  const loaded = (path) => timed(async () => loadCore(await WebAssembly.compileStreaming(fetch(`${base}${path}`))));
  const loads = [];
  const fetches = [];
  const blanks = sizes.map(() => ({ compiles: [], fetches: [] }));
  for (let i = 0; i < count; i += 1) {
    fetches.push(await fetched(`/core.wasm?fetch-${i}`));
    loads.push(await loaded(`/core.wasm?load-${i}`));
    for (const [k, size] of sizes.entries()) {
      blanks[k].compiles.push(await compiled(`/blank/${size}.wasm?compile-${i}`));
      if (k > 0) blanks[k].fetches.push(await fetched(`/blank/${size}.wasm?fetch-${i}`));
    }
  }
  const smaller = sizes.slice(1).map((size, k) => [size, median(blanks[k + 1].compiles), median(blanks[k + 1].fetches)]);
  const paced = { loads: [], fetches: [] };
  for (let i = 0; i < pacedCount; i += 1) {
    paced.fetches.push(await fetched(`/paced/core.wasm?fetch-${i}`));
    paced.loads.push(await loaded(`/paced/core.wasm?load-${i}`));
  }
  return {
    load: median(loads),
    fetch: median(fetches),
    blank: median(blanks[0].compiles),
    smaller,
    paced: pacedCount > 0 ? [median(paced.loads), median(paced.fetches)] : null,
  };
}

async function served(wasmPath, measure) {
  const server = await serve(await readFile(wasmPath));
  try {
    return await measure(server);
  } finally {
    server.close();
  }
}

export function nodeCoreLoad(wasmPath, count = 20) {
  // Node's V8 takes next to nothing for bytes without code (the code-free
  // module of the core's size shows it), so the smaller ones tell nothing.
  return served(wasmPath, ({ base, sizes }) => turns({ count, base, sizes: sizes.slice(0, 1), pacedCount: 0, loadCore }));
}

export function chromiumCoreLoad(wasmPath, count = 20) {
  return served(wasmPath, async ({ base, sizes }) => {
    const page = await openPlainPage(`${base}/`);
    try {
      // The new page starts as about:blank, itself complete at once.
      await page.waitFor(() => document.title === 'kern' && document.readyState === 'complete');
      // The page runs `turns` from its source, with the page's own loader.
      const run = `async (options) => (${turns})({ ...options, loadCore: (await import('/calls.mjs')).loadCore })`;
      return await page.evaluate(run, { count, base: '', sizes, pacedCount: 7 });
    } finally {
      await page.close();
    }
  });
}
