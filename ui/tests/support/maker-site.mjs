// The maker's site for the LAN page as browsers get it: the app page and
// its files from the built LAN copy (at the root, where the page's base
// address points, and beside the page), an empty service worker, and no web
// service (the login's silent attempt and a paired browser's directory and
// online-library requests get 404, which a test allows). A test that runs
// one of the page's modules beside it gets the sources as written.

import { readFile } from 'node:fs/promises';
import { dirname, extname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { makerOrigin } from '../../src/web/constants.js';

export { makerOrigin };
export const appPath = '/apps/zezododa/';
const policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'self' wss://*.divadi.local:*; img-src 'self' data:";
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// The LAN copy that `executable` (build/…/app/divadi) was built with.
export function lanCopy(executable) {
  return join(dirname(dirname(executable)), 'ui', 'web');
}

const sources = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'src');

// The bytes of a module of ui/src under /web/, /lib/ or /shell/ as written
// (not bundled), for `path` of that form; null for any other path.
export async function sourceModule(path) {
  const source = /^\/(web|lib|shell)\/([a-z-]+\.js)$/.exec(path);
  return source ? readFile(join(sources, source[1], source[2])) : null;
}

// The maker site's answer to a GET of `path`: { status, headers, body }.
export async function makerAnswer(copy, path) {
  const sent = (type, body) => ({ status: 200, headers: { 'Content-Security-Policy': policy, 'Content-Type': type }, body });
  const missing = { status: 404, headers: {}, body: '' };
  if (path === '/apps/sw.js') return sent(types['.js'], '');
  if (path.startsWith('/api/')) return missing;
  const module = await sourceModule(path);
  if (module) return sent(types['.js'], module);
  const name = path === appPath ? 'index.html' : path.startsWith(appPath) ? path.slice(appPath.length) : path.slice(1);
  try {
    return sent(types[extname(name)] ?? 'application/octet-stream', await readFile(join(copy, name)));
  } catch {
    return missing;
  }
}

// Routes the maker's origin in `context` to `copy`. Playwright turns the
// browser's HTTP cache off while it routes requests.
export async function serveMakerSite(context, copy) {
  await context.route(`${makerOrigin}/**`, async (route) => route.fulfill(await makerAnswer(copy, new URL(route.request().url()).pathname)));
}
