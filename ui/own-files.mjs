// Our own files as the pages get them. Each script is an ES-module entry:
// esbuild builds it, with the modules it imports, into a classic script that
// sets only the globals its entry assigns on `window`. The sample catalogue
// is written from data/, the favicon from the icon; styles are served as
// written.

import { build } from 'esbuild';
import { readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { faviconFile } from './favicon.mjs';
import { ownModules } from './files.mjs';
import { sampleCatalogScript } from './sample-catalog.mjs';

const sources = join(dirname(fileURLToPath(import.meta.url)), 'src');

async function ownScript(name, format = 'iife') {
  const result = await build({
    entryPoints: [join(sources, name)],
    bundle: true,
    format,
    target: 'es2020',
    charset: 'utf8',
    legalComments: 'none',
    write: false,
  });
  return Buffer.from(result.outputFiles[0].contents);
}

// A module the page imports (not a classic script): built the same way, as
// an ES module that keeps its exports.
export function ownModule(name) {
  return ownScript(name, 'esm');
}

// `name` is a file name in src/ (or one of the files made); answers
// its bytes as shipped.
export async function ownFile(name) {
  if (name === 'samples-catalog.js') return sampleCatalogScript();
  if (name === 'favicon.ico') return faviconFile();
  if (ownModules.includes(name)) return ownModule(name);
  return name.endsWith('.js') ? ownScript(name) : readFile(join(sources, name));
}
