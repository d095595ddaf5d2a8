// A made-up origin for browser tests of single scripts: http://divadi.test/
// serves the given pages and, for every other path, the file of that name
// from ui/src, so a test runs the shipped scripts and styles unchanged.

import { build } from 'esbuild';
import { readFile } from 'node:fs/promises';
import { dirname, extname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { moduleEntries } from '../../files.mjs';

export const origin = 'http://divadi.test';

const sources = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'src');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
};

// A script written as an ES module, built as the pages get it: a classic
// script with its imports bundled in.
async function sourceFile(name) {
  if (!moduleEntries.includes(name)) return readFile(join(sources, name));
  const result = await build({ entryPoints: [join(sources, name)], bundle: true, format: 'iife', target: 'es2020', charset: 'utf8', write: false });
  return result.outputFiles[0].contents;
}

// The page in `pages` (path → HTML), else the source file, else 404. Pages
// carry the desktop window's policy, so an inline script would fail here too.
export async function serveFixtures(context, pages) {
  await context.route(`${origin}/**`, async (route) => {
    const path = new URL(route.request().url()).pathname;
    const headers = { 'Content-Security-Policy': "default-src 'self'; img-src 'self' data:" };
    if (Object.hasOwn(pages, path)) {
      return route.fulfill({ status: 200, headers: { ...headers, 'Content-Type': types['.html'] }, body: pages[path] });
    }
    const name = path.slice(1);
    if (!/^[a-z0-9-]+\.(js|css)$/.test(name)) return route.fulfill({ status: 404, body: '' });
    try {
      const body = await sourceFile(name);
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
