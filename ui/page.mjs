// The two pages share one body: each page file holds its own head and
// resources around the marker that the shared body replaces.

import { readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { pages } from './files.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const marker = '    <!-- body.html -->\n';

// `copy` is "web" or "desktop"; answers the page's whole text.
export async function readPage(copy) {
  const page = await readFile(join(here, pages[copy]), 'utf8');
  if (!page.includes(marker)) throw new Error(`${pages[copy]} has no body marker`);
  return page.replace(marker, await readFile(join(here, 'pages', 'body.html'), 'utf8'));
}
