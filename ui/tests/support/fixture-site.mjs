// A made-up origin for browser tests of single scripts: http://divadi.test/
// serves the given pages and, for every other path, the file of that name
// from ui/src as the build ships it, so a test runs the shipped scripts and
// styles unchanged.

import { extname } from 'node:path';

import { ownFile } from '../../own-files.mjs';

export const origin = 'http://divadi.test';

// Each file is read, or built, once per test run: later pages load it as
// fast as a plain file.
const files = new Map();

function served(name) {
  if (!files.has(name)) files.set(name, ownFile(name));
  return files.get(name);
}

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.webmanifest': 'application/json',
  '.png': 'image/png',
};

// The page in `pages` (path → HTML), else the source file, else 404. Pages
// carry the desktop window's policy, so an inline script would fail here too.
// The scripts the pages name are ready before it returns, so that building
// one does not count in a page's load time.
export async function serveFixtures(context, pages) {
  const scripts = (html) => [...html.matchAll(/<script\b[^>]*\ssrc="\/?([a-z0-9-]+\.js)"/g)].map((match) => match[1]);
  await Promise.all(Object.values(pages).flatMap(scripts).map((name) => served(name).catch(() => {})));
  await context.route(`${origin}/**`, async (route) => {
    const path = new URL(route.request().url()).pathname;
    const headers = { 'Content-Security-Policy': "default-src 'self'; img-src 'self' data:" };
    if (Object.hasOwn(pages, path)) {
      return route.fulfill({ status: 200, headers: { ...headers, 'Content-Type': types['.html'] }, body: pages[path] });
    }
    const name = path.slice(1);
    if (!/^[a-z0-9-]+\.(js|css|webmanifest|png)$/.test(name)) return route.fulfill({ status: 404, body: '' });
    try {
      const body = await served(name);
      return route.fulfill({ status: 200, headers: { ...headers, 'Content-Type': types[extname(name)] }, body });
    } catch {
      return route.fulfill({ status: 404, body: '' });
    }
  });
}

// A page that loads `styles` in its head and `scripts` at the end of `body`.
export function fixturePage({ styles = [], scripts = [], body = '' }) {
  const links = styles.map((name) => `<link rel="stylesheet" href="/${name}">`).join('\n');
  const tags = scripts.map((name) => `<script src="/${name}"></script>`).join('\n');
  return `<!doctype html>\n<html lang="nl"><head><meta charset="utf-8"><title>fixture</title>\n${links}</head>\n<body>\n${body}\n${tags}\n</body></html>\n`;
}
