// A made-up HTTPS origin for browser tests of the web modules themselves:
// "/" is the given page, /style.css, /web.css and /web/, /shell/, /lib/
// scripts come unbuilt from ui/src, and `answer(route, path)` may take any
// path first (answering true when it did). `policy` is the pages'
// content-security policy.

import { readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const sources = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'src');

export function modulePage(title) {
  return (
    `<!doctype html><html lang="nl"><head><meta charset="utf-8"><title>${title}</title>` +
    '<link rel="stylesheet" href="/style.css"><link rel="stylesheet" href="/web.css"></head><body></body></html>'
  );
}

export async function serveModules(context, origin, page, answer = async () => false, policy = "default-src 'self'") {
  const headers = { 'Content-Security-Policy': policy };
  await context.route(`${origin}/**`, async (route) => {
    const path = new URL(route.request().url()).pathname;
    if (path === '/') return route.fulfill({ status: 200, headers: { ...headers, 'Content-Type': 'text/html' }, body: page });
    if (await answer(route, path)) return;
    if (path === '/style.css' || path === '/web.css') {
      return route.fulfill({ status: 200, headers: { ...headers, 'Content-Type': 'text/css' }, body: await readFile(join(sources, path)) });
    }
    const match = /^\/(web|shell|lib)\/([a-z0-9-]+\.js)$/.exec(path);
    if (!match) return route.fulfill({ status: 404, body: '' });
    const body = await readFile(join(sources, match[1], match[2]));
    return route.fulfill({ status: 200, headers: { ...headers, 'Content-Type': 'text/javascript' }, body });
  });
}
