// Loading the browser core in Chromium as the LAN page loads it (fetched,
// compiled while streaming, instantiated through the page's own loader)
// beside a plain fetch of its bytes, both from one loopback HTTP server in
// one page without a debugger's network agent (plain_chromium.mjs). Each
// run asks for an address of its own, so that neither the HTTP cache nor
// the code cache answers for a run: every load compiles afresh.

import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { openPlainPage } from './plain_chromium.mjs';

const loader = join(dirname(fileURLToPath(import.meta.url)), '..', 'ui', 'core');

async function serve(wasm) {
  const scripts = new Map([
    ['/calls.mjs', await readFile(join(loader, 'calls.mjs'))],
    ['/wasi.mjs', await readFile(join(loader, 'wasi.mjs'))],
  ]);
  const server = createServer((request, answer) => {
    const path = new URL(request.url, 'http://loopback').pathname;
    if (path === '/core.wasm') {
      answer.writeHead(200, { 'content-type': 'application/wasm', 'content-length': wasm.length, 'cache-control': 'no-store' });
      return answer.end(wasm);
    }
    const script = scripts.get(path);
    answer.writeHead(200, { 'content-type': script ? 'text/javascript' : 'text/html' });
    answer.end(script ?? '<!doctype html><title>kern</title>');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { base: `http://127.0.0.1:${server.address().port}`, close: () => (server.closeAllConnections(), server.close()) };
}

// Answers [load, fetch]: the medians over `runs`, in milliseconds.
export async function chromiumCoreLoad(wasmPath, runs = 20) {
  const server = await serve(await readFile(wasmPath));
  let page = null;
  try {
    page = await openPlainPage(`${server.base}/`);
    await page.waitFor(() => document.readyState === 'complete');
    return await page.evaluate(async (count) => {
      const { loadCore } = await import('/calls.mjs');
      const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
      const timed = async (run) => {
        const start = performance.now();
        await run();
        return performance.now() - start;
      };
      const loads = [];
      const fetches = [];
      for (let i = 0; i < count; i += 1) {
        fetches.push(await timed(async () => (await fetch(`/core.wasm?fetch=${i}`)).arrayBuffer()));
        loads.push(await timed(async () => loadCore(await WebAssembly.compileStreaming(fetch(`/core.wasm?load=${i}`)))));
      }
      return [median(loads), median(fetches)];
    }, runs);
  } finally {
    await page?.close();
    server.close();
  }
}
